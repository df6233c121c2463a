#pragma once

#include <QString>
#include <QStringView>

// The lines of a text report, written straight into one string: a report runs to tens of
// thousands of lines, and keeping each as its own string before joining them doubles the work.
// Joined with "\n", without one at the end. A value; any thread.
namespace ProjectAnalysis {

class ReportLines
{
public:
    explicit ReportLines(qsizetype expectedCharacters = 0) { m_text.reserve(expectedCharacters); }

    void append(QStringView line)
    {
        if (m_started)
            m_text += u'\n';
        m_started = true;
        m_text += line;
    }

    QString text() && { return std::move(m_text); }

private:
    QString m_text;
    bool m_started = false;
};

} // namespace ProjectAnalysis
