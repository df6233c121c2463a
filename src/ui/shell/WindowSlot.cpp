#include "ui/shell/WindowSlot.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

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

void WindowSlot::frontOrBuild(const std::function<QWidget *()> &build, const WindowLook &look)
{
    if (isOnScreen())
        front();
    else
        install(build(), look);
}

void WindowSlot::install(QWidget *window, const WindowLook &look)
{
    if (m_window && m_window != window)
        m_window->deleteLater();
    m_window = window;

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint;
    if (look.minimizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (look.resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setParent(nullptr, flags);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(look.title);
    if (look.closesOnEscape && !window->findChild<QShortcut *>(QStringLiteral("closeOnEscape"), Qt::FindDirectChildrenOnly)) {
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window, window, &QWidget::close);
        escape->setObjectName(QStringLiteral("closeOnEscape"));
        escape->setContext(Qt::WindowShortcut);
    }
    if (look.resizable) {
        window->resize(look.contentSize);
        if (!look.minimumSize.isEmpty())
            window->setMinimumSize(look.minimumSize);
    } else {
        window->setFixedSize(look.contentSize);
    }

    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), look.contentSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    frontWindow(window);
}
