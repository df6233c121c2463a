#pragma once

class QRect;
class QWidget;

// Where the popovers of a history row's cells appear.
namespace PopoverPlacement {

// Shows `popover` above the cell (in global coordinates), its arrow edge at the cell's top, kept
// on the screen: below the cell where there is no room above it.
void showAbove(QWidget *popover, const QRect &cell);

} // namespace PopoverPlacement
