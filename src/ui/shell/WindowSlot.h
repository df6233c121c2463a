#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

// How an auxiliary window is dressed when it is built.
struct WindowLook
{
    QString title;
    QSize contentSize;
    QSize minimumSize; // empty: no minimum beyond the content's own
    QSize maximumSize; // empty: none
    bool resizable = true;
    bool minimizable = false;
    // Escape closes it, as it closes a dialog: for windows that hold nothing to lose.
    bool closesOnEscape = false;
};

// The one window of a kind that a window controller owns. A closed window stays here, hidden,
// until the next build replaces it, so a request either fronts the window on screen or builds a
// fresh one with a fresh view.
class WindowSlot
{
public:
    QWidget *window() const { return m_window; }
    bool isOnScreen() const { return m_window && m_window->isVisible(); }
    // Shows the window if needed, lifts it above the others and gives it the keyboard.
    void front() const;
    void close() const;
    // Takes ownership of a newly built top-level window, dresses it by its look (its sizes bounded
    // by the screen), centres it over the window in front, or on the screen, and shows it. The
    // window built before is released.
    void install(QWidget *window, const WindowLook &look);
    // Fronts the window on screen, or installs the one that build() returns.
    void frontOrBuild(const std::function<QWidget *()> &build, const WindowLook &look);

private:
    QPointer<QWidget> m_window;
};

// Brings a top-level window to the front, restoring it first when it is minimised.
void frontWindow(QWidget *window);

// The application's windows in the order the windowing system knows them (creation order; the
// widget list has none), leaving out menus, tool tips and other transient surfaces.
QList<QWidget *> applicationWindows();
