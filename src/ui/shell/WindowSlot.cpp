#include "WindowSlot.h"

#include <QGuiApplication>
#include <QScreen>

void frontWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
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

void WindowSlot::frontOrBuild(const std::function<QWidget *()> &build, const WindowSpec &spec)
{
    if (isOnScreen())
        front();
    else
        install(build(), spec);
}

void WindowSlot::install(QWidget *window, const WindowSpec &spec)
{
    if (m_window && m_window != window)
        m_window->deleteLater();
    m_window = window;

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint;
    if (spec.minimizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (spec.resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setParent(nullptr, flags);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(spec.title);
    if (spec.resizable) {
        window->resize(spec.contentSize);
        if (!spec.minimumSize.isEmpty())
            window->setMinimumSize(spec.minimumSize);
    } else {
        window->setFixedSize(spec.contentSize);
    }

    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), spec.contentSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    frontWindow(window);
}
