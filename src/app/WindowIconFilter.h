#pragma once

#include <QIcon>
#include <QObject>

class QWidget;

// Hands the application's icon to each window as it is first shown, in the sizes a window list
// asks for. The application object itself keeps no icon: Qt would then send it to the windowing
// system twice with every native window it makes (about 100 KB each time, a few milliseconds of a
// window's first turn), menus, tool tips and other popups included, which show no icon at all.
// Here a window's icon is sent once, and converted to the form the windowing system takes only
// once for all of them. A window that set an icon of its own keeps it. GUI thread.
class WindowIconFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowIconFilter)

public:
    // Dresses the windows already on screen at once; install it on the application for the rest.
    WindowIconFilter(const QIcon &drawing, QObject *parent = nullptr);

    const QIcon &icon() const { return m_icon; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dress(QWidget *window) const;

    QIcon m_icon;
};
