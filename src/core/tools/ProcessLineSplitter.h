#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Cuts one output stream of a child process into lines. A line ends at a line feed only: a
// carriage return stays in the line, so progress output that redraws itself with bare carriage
// returns arrives as one long line at the next line feed. Each line is decoded as UTF-8 on its
// own, and a line that does not decode is dropped, so one bad byte costs one line, not the rest
// of the stream. A line has no length limit; the unfinished one waits in the buffer.
class ProcessLineSplitter
{
public:
    using LineHandler = std::function<void(const QString &line)>;

    explicit ProcessLineSplitter(LineHandler onLine);

    // Hands over every line completed by these bytes, in order, before it returns.
    void feed(QByteArrayView bytes);
    // The stream has ended: hands over an unfinished last line, if any.
    void finish();

    // The line as text, or nothing when it is not valid UTF-8 (a cut-off sequence included).
    static std::optional<QString> decode(QByteArrayView line);

private:
    void deliver(QByteArrayView line) const;

    LineHandler m_onLine;
    QByteArray m_pending;
};
