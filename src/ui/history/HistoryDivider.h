#pragma once

#include <QFrame>

// The hairline between the history tab's sections, in the palette's mid colour.
inline QFrame *historyDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
