/*
 * Holds the state behind a settings pane about two command line tools and carries out its actions.
 * refreshToolStatus publishes what the file check finds, then probes the tools on a worker, and
 * applyProbe adds the answer and publishes again. Listeners are told of new state through
 * changed() and read it back from the getters.
 */
#include "ui/settings/AdvancedPanePresenter.h"

#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

AdvancedPanePresenter::AdvancedPanePresenter(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::ShowCleanExportInMenu)
            Q_EMIT changed();
    });
}

void AdvancedPanePresenter::refreshToolStatus()
{
    // If refresh 2 starts before the answer to refresh 1 arrives, that answer carries 1, finds
    // m_generation at 2 and is dropped. m_probing then stays on until answer 2.
    const quint64 generation = ++m_generation;
    m_files = ToolStatus::examineFiles(m_defaults);
    m_installCopied = false;
    m_updateCopied = false;
    // Cleared before the signal, so old probe results are not shown beside newly found files.
    m_probe = {};
    m_proxySummary.clear();
    m_probing = !m_files.ffmpegPath.isEmpty() || !m_files.ytdlpPath.isEmpty();
    Q_EMIT changed();
    if (!m_probing)
        return;
    // The probes wait for the tools' output to end: never on the GUI thread.
    WorkPool::run([ffmpeg = m_files.ffmpegPath, engine = m_files.ytdlpPath] { return ToolStatus::probe(ffmpeg, engine); })
        .then(QCoreApplication::instance(), [self = QPointer<AdvancedPanePresenter>(this), generation](ToolStatus::Probe probe) {
            // The presenter may be gone by the time the probe ends; the QPointer is then null and
            // the answer is discarded.
            if (self)
                self->applyProbe(generation, probe);
        });
}

void AdvancedPanePresenter::applyProbe(quint64 generation, const ToolStatus::Probe &probe)
{
    if (generation != m_generation)
        return;
    m_probe = probe;
    if (!m_files.ffmpegPath.isEmpty())
        m_proxySummary = ToolStatus::proxyLine(probe.encoders);
    m_probing = false;
    Q_EMIT changed();
}

void AdvancedPanePresenter::copyCommand(const QString &command, bool install)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(command);
    }
    (install ? m_installCopied : m_updateCopied) = true;
    Q_EMIT changed();
    // Never cancelled: a second click within the period does not lengthen the first one's.
    QTimer::singleShot(m_copiedDuration, this, [this, install] {
        bool &copied = install ? m_installCopied : m_updateCopied;
        // A tool refresh may have switched the flag off already, and then there is nothing to
        // announce.
        if (!copied)
            return;
        copied = false;
        Q_EMIT changed();
    });
}

bool AdvancedPanePresenter::showCleanExportInMenu() const
{
    return m_defaults.showCleanExportInMenu();
}

void AdvancedPanePresenter::setShowCleanExportInMenu(bool on)
{
    if (on != m_defaults.showCleanExportInMenu())
        m_defaults.setShowCleanExportInMenu(on);
}

void AdvancedPanePresenter::setPrivacyExpanded(bool on)
{
    if (on == m_privacyExpanded)
        return;
    m_privacyExpanded = on;
    Q_EMIT changed();
}
