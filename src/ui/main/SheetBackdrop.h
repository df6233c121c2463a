#pragma once

#include "ui/main/tour/ParentOverlay.h"

class QPaintEvent;

// The shade a sheet casts over the window it belongs to, as the welcome card's: the window's
// content (the queue list first of all) reads as behind the sheet while the sheet is up. It goes
// with the sheet it is handed.
class SheetBackdrop final : public ParentOverlay
{
    Q_OBJECT

public:
    SheetBackdrop(QWidget *sheet, QWidget *window);

protected:
    void paintEvent(QPaintEvent *event) override;
};
