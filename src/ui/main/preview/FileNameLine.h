#pragma once

#include <QWidget>

#include "ui/main/rules/PreviewTarget.h"

// The previewed file's name in small monospaced type: the base, then the extension. A base cut to
// its first characters fades out towards its end, so the eye reads it as longer than shown.
class FileNameLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileNameLine)

public:
    // The width the cut base is laid out in.
    static constexpr int cutWidth = 230;

    explicit FileNameLine(QWidget *parent = nullptr);

    void setName(const QString &name);
    PreviewTarget::NameLine line() const { return m_line; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PreviewTarget::NameLine m_line;
};
