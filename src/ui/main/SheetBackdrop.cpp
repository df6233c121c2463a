#include "ui/main/SheetBackdrop.h"

#include <QPainter>

SheetBackdrop::SheetBackdrop(QWidget *sheet, QWidget *window)
    : ParentOverlay(window)
{
    setObjectName(QStringLiteral("sheetBackdrop"));
    // Clicks on the window wait for the sheet, which is modal to it already.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(sheet, &QObject::destroyed, this, &QObject::deleteLater);
    show();
}

void SheetBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 46)); // black at 0.18
}
