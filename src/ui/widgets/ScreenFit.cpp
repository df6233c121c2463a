/*
 * Computes where a top-level window may stand and moves or shrinks it to suit. The measurements
 * start from the free area of one screen and the margins of a window's frame; content sizes are
 * compared with the area less those margins, positions with the area itself, since a window is
 * moved by its frame. Fitting a sheet runs in a fixed order: shrink the flexible part, bound the
 * sizes, then place, because centring needs the final size.
 */
#include "ui/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ScreenFit {

namespace {

// A window manager's title bar and borders, before the window is shown and its real frame is
// known: a little more than the common themes draw.
constexpr QMargins kFrameAllowance(6, 36, 6, 6);

const QScreen *screenOf(const QWidget *near)
{
    if (near) {
        if (const QScreen *screen = near->window()->screen())
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

QMargins frameOf(const QWidget *window)
{
    // Until the window manager has framed the window both rectangles can be equal, which gives
    // margins of 0, so the allowance serves as a floor for each side. A real title bar of 28 still
    // counts as 36, one of 40 as 40.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins real(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    return {std::max(real.left(), kFrameAllowance.left()), std::max(real.top(), kFrameAllowance.top()),
            std::max(real.right(), kFrameAllowance.right()), std::max(real.bottom(), kFrameAllowance.bottom())};
}

} // namespace

QRect room(const QWidget *near)
{
    const QScreen *screen = screenOf(near);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // With the bare allowance, a free area of 1920 x 1080 leaves 1908 x 1038 for the content.
    return area.marginsRemoved(near ? frameOf(near->window()) : kFrameAllowance);
}

QSize fitted(QSize wanted, const QWidget *near)
{
    return wanted.boundedTo(room(near).size());
}

namespace {

// `frame` moved inside `free`, the top left first: a window larger than it keeps its title bar.
QRect inside(QRect frame, const QRect &free)
{
    // Right and bottom come first so that left and top have the last word. With a free area from 0
    // to 999, a frame 1200 wide at -100 is first moved to -200, then to 0, and overhangs on the
    // right only.
    frame.moveRight(std::min(frame.right(), free.right()));
    frame.moveBottom(std::min(frame.bottom(), free.bottom()));
    frame.moveLeft(std::max(frame.left(), free.left()));
    frame.moveTop(std::max(frame.top(), free.top()));
    return frame;
}

QRect freeArea(const QWidget *near)
{
    const QScreen *screen = screenOf(near);
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void placeOver(QWidget *window, const QWidget *over)
{
    const QWidget *anchor = over ? over->window() : nullptr;
    // A hidden anchor has no useful place on screen, and a window cannot be centred on itself;
    // both fall back to the middle of the screen.
    if (anchor == window || (anchor && !anchor->isVisible()))
        anchor = nullptr;
    const QRect free = freeArea(anchor ? anchor : window);
    // A window's position is that of its frame.
    QRect frame(QPoint(), window->size().grownBy(frameOf(window)));
    frame.moveCenter(anchor ? anchor->frameGeometry().center() : free.center());
    window->move(inside(frame, free).topLeft());
}

void keepOnScreen(QWidget *window)
{
    const QMargins margins = frameOf(window);
    const QRect frame(window->pos(), window->size().grownBy(margins));
    const QRect moved = inside(frame, freeArea(window));
    if (moved != frame)
        window->move(moved.topLeft());
}

void boundToScreen(QWidget *window, const QWidget *near)
{
    const QSize limit = room(near ? near : window).size();
    // The minimum is lowered before the maximum, so the maximum does not drop below it on the way.
    window->setMinimumSize(window->minimumSize().boundedTo(limit));
    window->setMaximumSize(window->maximumSize().boundedTo(limit));
    if (window->width() > limit.width() || window->height() > limit.height())
        window->resize(window->size().boundedTo(limit));
}

void fitSheet(QWidget *sheet, QWidget *give, int least)
{
    const QWidget *near = sheet->parentWidget() ? sheet->parentWidget() : sheet;
    // Pending layout changes are applied first, or the heights read below could be out of date.
    if (QLayout *layout = sheet->layout())
        layout->activate();
    const int over = std::max(sheet->height(), sheet->minimumHeight()) - room(near).height();
    if (over > 0 && give) {
        // A sheet of 900 in a room of 800 is 100 over, so a list of 400 goes down to 300. With a
        // `least` of 350 it stops there, and bounding the sheet takes the remaining 50.
        const int height = std::max(least, std::min(give->height(), give->maximumHeight()) - over);
        if (give->minimumHeight() == give->maximumHeight())
            give->setFixedHeight(height);
        else
            give->setMaximumHeight(height);
        // An old minimum above the new cap would hold the widget at its former height.
        give->setMinimumHeight(std::min(give->minimumHeight(), height));
        if (QLayout *layout = sheet->layout())
            layout->activate();
    }
    // A sheet without a layout of fixed size takes the height it is given.
    boundToScreen(sheet, near);
    placeOver(sheet, sheet->parentWidget());
}

} // namespace ScreenFit
