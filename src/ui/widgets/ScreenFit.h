#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window may stand on the screen: inside the screen's free area, frame and title bar
// included, so that at any scale a window opens with its title bar and every control in reach.
// Windows open over (centred on) the window they came from. GUI thread.
namespace ScreenFit {

// The room a window's content may take on the screen that shows `near` (a widget or its window),
// or on the primary screen: the screen's free area less the frame that a window manager adds.
QRect room(const QWidget *near);

// `wanted` shrunk to the room of the screen that shows `near`.
QSize fitted(QSize wanted, const QWidget *near);

// Moves `window` so that it stands centred over the window of `over`, or on the screen without
// one, and wholly inside the room, its title bar on screen.
void placeOver(QWidget *window, const QWidget *over);

// Moves a window that has grown past the screen's free area back inside it, top left first.
void keepOnScreen(QWidget *window);

// Bounds a window's least and greatest sizes by the room, so that neither a layout nor a user can
// make it larger than the screen; a window already larger shrinks to it.
void boundToScreen(QWidget *window, const QWidget *near);

// Called as a sheet is shown. Where it is taller than the room of its parent's screen, `give` (its
// list or scrolled part; none: the sheet itself) gives up the difference, down to `least`; then the
// sheet stands over its parent, or centred on the screen without one, whole.
void fitSheet(QWidget *sheet, QWidget *give = nullptr, int least = 0);

} // namespace ScreenFit
