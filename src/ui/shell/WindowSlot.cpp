/*
 * Keeps one auxiliary window per slot and brings it forward or replaces it. frontOrBuild chooses
 * between front() and install(), and both end in frontWindow, which also serves windows outside
 * any slot.
 */
#include "ui/shell/WindowSlot.h"

#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/WindowSurface.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

void frontWindow(QWidget *window)
{
    if (!window)
        return;
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// The outer loop gives the order and the inner one finds the widget of each native window. A
// widget never shown may have no native window yet and is then left out. The type is compared
// whole, so popups, tools and tool tips fail the test.
QList<QWidget *> applicationWindows()
{
    QList<QWidget *> result;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        for (QWidget *widget : widgets) {
            const Qt::WindowType type = widget->windowType();
            if (widget->windowHandle() == window && (type == Qt::Window || type == Qt::Dialog))
                result << widget;
        }
    }
    return result;
}

void WindowSlot::front() const
{
    frontWindow(m_window);
}

void WindowSlot::close() const
{
    if (m_window)
        m_window->close();
}

// A minimised window still counts as visible, so it is restored and not rebuilt; a closed one is
// hidden, so build() runs.
void WindowSlot::frontOrBuild(const std::function<QWidget *()> &build, const WindowLook &look)
{
    if (isOnScreen())
        front();
    else
        install(build(), look);
}

void WindowSlot::install(QWidget *window, const WindowLook &look)
{
    // The window the request came from, which the new one opens over.
    QWidget *from = QApplication::activeWindow();
    // Neither the window being replaced nor the new one can serve as the window to open over.
    if (from == m_window || from == window)
        from = nullptr;
    // Deleted from the event loop, since the request may come from code still running in the old
    // window.
    if (m_window && m_window != window)
        m_window->deleteLater();
    m_window = window;

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint;
    if (look.minimizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (look.resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    // Changing parent or flags hides a widget, so this comes before the window is shown.
    window->setParent(nullptr, flags);
    // Closing must only hide the window, as the slot keeps it until the next install.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(look.title);
    // The name is looked up first, so installing the same window twice does not add a second
    // shortcut; two on one key would be ambiguous and neither would close it.
    if (look.closesOnEscape && !window->findChild<QShortcut *>(QStringLiteral("closeOnEscape"), Qt::FindDirectChildrenOnly)) {
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window, window, &QWidget::close);
        escape->setObjectName(QStringLiteral("closeOnEscape"));
        escape->setContext(Qt::WindowShortcut);
    }
    // No larger than the screen, at any scale: the content scrolls where it is taller.
    const QSize size = ScreenFit::fitted(look.contentSize, from);
    if (look.resizable) {
        if (!look.maximumSize.isEmpty())
            window->setMaximumSize(look.maximumSize);
        // The minimum must not undo the fit to the screen: a minimum of 800 by 600 with a fitted
        // size of 700 by 650 becomes 700 by 600.
        if (!look.minimumSize.isEmpty())
            window->setMinimumSize(look.minimumSize.boundedTo(size));
        window->resize(size);
    } else {
        window->setFixedSize(size);
    }

    // Placed once its size is settled and before it is shown, so it does not appear elsewhere and
    // jump.
    ScreenFit::placeOver(window, from);
    frontWindow(window);
    WindowSurface::prepare(window);
}
