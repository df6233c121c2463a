#pragma once

#include <QObject>

class WindowNavigator;

// Ctrl+Alt+D, with any other modifier but Shift (which would make the letter a capital), is the
// only way into the hidden debug panel.
bool isDebugPanelChord(int key, Qt::KeyboardModifiers modifiers);

// Watches every key press of the application; the debug chord opens the panel once control is
// back in the event loop and never reaches the focused widget.
class DebugKeyFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebugKeyFilter)

public:
    explicit DebugKeyFilter(WindowNavigator &navigator, QObject *parent = nullptr)
        : QObject(parent)
        , m_navigator(navigator)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowNavigator &m_navigator;
};
