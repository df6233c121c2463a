/*
 * Turns requests from windows into calls of the openers it was given, or into signals for a window
 * that is already open. It keeps no record of which windows exist.
 */
#include "ui/shell/WindowNavigator.h"

WindowNavigator::WindowNavigator(WindowOpeners openers, QObject *parent)
    : QObject(parent)
    , m_openers(std::move(openers))
{
}

namespace {

// Calling an empty std::function throws, so an opener left unset makes its request do nothing.
template<typename Opener, typename... Args>
void open(const Opener &opener, Args &&...args)
{
    if (opener)
        opener(std::forward<Args>(args)...);
}

} // namespace

void WindowNavigator::showSettings() { open(m_openers.settings); }

void WindowNavigator::showHelp(const std::optional<QString> &anchor) { open(m_openers.help, anchor); }

void WindowNavigator::showHistory(HistoryTab tab, const QString &timelinePath, bool fromDemo)
{
    open(m_openers.history, tab, timelinePath, fromDemo);
}

void WindowNavigator::closeHistory() { open(m_openers.closeHistory); }

void WindowNavigator::showStats() { open(m_openers.stats); }

void WindowNavigator::showDebug() { open(m_openers.debug); }

// Nothing is opened or stored here: with no window connected, the request is lost.
void WindowNavigator::switchToHistoryTab() { Q_EMIT historyTabRequested(); }

void WindowNavigator::filterHistoryToSources(const QStringList &videoIds, const QStringList &filenames)
{
    Q_EMIT historySourceFilterRequested(videoIds, filenames);
}
