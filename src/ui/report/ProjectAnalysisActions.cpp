// The source report's actions on a finished analysis: copy, save, the overlay exports and
// "show in history".
#include "ProjectAnalysisModel.h"

#include "ProjectAnalysisText.h"
#include "base/AppBus.h"
#include "base/AtomicFile.h"
#include "base/Defaults.h"
#include "base/DiagnosticsManager.h"
#include "widgets/FileDialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// Makes the text on a pool thread and sets the clipboard back on the GUI thread. Changes to the
// format or project name after the call do not reach this copy.
void ProjectAnalysisModel::copyToClipboard()
{
    if (!canCopy())
        return;
    QPointer<ProjectAnalysisModel> self(this);
    // The function, state and environment are copied here, on the calling thread, so the worker
    // does not read a model that may be changed or deleted meanwhile.
    QtConcurrent::run([make = m_services.reportText, state = reportState(), env = m_services.env] {
        return make(state, env);
    }).then(QCoreApplication::instance(), [self](const QString &text) {
        if (!self)
            return;
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        self->setCopied(true);
        // Each copy clears the confirmation on its own time, so a second copy within the delay
        // is cleared by the first one's timer.
        QTimer::singleShot(self->m_services.copiedMs, QCoreApplication::instance(), [self] {
            if (self)
                self->setCopied(false);
        });
    });
}

// The state is captured before the dialog opens, so the file holds the report as it stood when the
// action was chosen; the text itself is made only once there is a path.
void ProjectAnalysisModel::saveToFile()
{
    if (!canSave())
        return;
    const QString name = ProjectAnalysisText::reportFileName(format(), citationStyle(), projectName(),
                                                             m_services.env.clock());
    saveDocument(name, ProjectAnalysisText::reportNameFilter(format()), QStringLiteral("the report was not saved"),
                 [make = m_services.reportText, state = reportState(), env = m_services.env] {
                     return make(state, env);
                 });
}

void ProjectAnalysisModel::exportFCPXML()
{
    exportOverlay(true);
}

void ProjectAnalysisModel::exportPremiereXML()
{
    exportOverlay(false);
}

// Common path of both exports: the flag picks the name, the generator and the filter. The lists,
// rate and project name are copied into the builder, which runs later on saveDocument's worker.
void ProjectAnalysisModel::exportOverlay(bool fcpxml)
{
    if (!canExport())
        return;
    const QString name = ProjectAnalysisText::overlayFileName(
        fcpxml ? ProjectAnalysisText::OverlayKind::Fcpxml : ProjectAnalysisText::OverlayKind::PremiereXml,
        projectName(), m_services.env.clock());
    // Audio sources get no title: the overlay is laid over the picture.
    auto build = [fcpxml, fcp = m_services.fcpxml, premiere = m_services.premiere, sources = sources(),
                  stock = stockSources(), fps = m_state.fps(), project = projectName()] {
        // Only the Premiere generator is given a frame size.
        return fcpxml ? fcp(sources, stock, fps, project)
                      : premiere(sources, stock, fps, project, overlayWidth, overlayHeight);
    };
    const QString filter = fcpxml ? QStringLiteral("FCPXML (*.fcpxml *.FCPXML)") : QStringLiteral("XML (*.xml *.XML)");
    saveDocument(name, filter, QStringLiteral("the timeline was not exported"), std::move(build));
}

// Common end of saving and exporting: asks for a path, builds and writes the text on a pool
// thread, then reports a failure on the GUI thread. buildText runs after the caller has returned
// and off the GUI thread, so it must own everything it reads. A successful write raises no signal.
void ProjectAnalysisModel::saveDocument(const QString &proposedName, const QString &nameFilter,
                                        const QString &failureTitle, std::function<QString()> buildText)
{
    const FileDialogs::SaveRequest request{proposedName, m_defaults.lastReportSaveDir().value_or(QString()),
                                           nameFilter};
    QPointer<ProjectAnalysisModel> self(this);
    FileDialogs::chooseSaveFile(
        m_dialogParent, request, [self, failureTitle, buildText = std::move(buildText)](const QString &path) {
            if (!self)
                return;
            // Remembered before the write, so the next dialog opens here even when this one fails.
            self->m_defaults.setLastReportSaveDir(QFileInfo(path).absolutePath());
            QtConcurrent::run([buildText, path] {
                QString error;
                if (AtomicFile::write(path, buildText().toUtf8(), std::nullopt, &error))
                    return QString();
                // From here on an empty string means success, so a failure without a message has
                // to be given one or the continuation would pass over it.
                return error.isEmpty() ? QStringLiteral("unknown error") : error;
            }).then(QCoreApplication::instance(), [self, path, failureTitle](const QString &error) {
                if (error.isEmpty())
                    return;
                DiagnosticsManager::shared().log(DiagnosticsLevel::Warning, DiagnosticsCategory::Report,
                                                 QStringLiteral("report file not written"),
                                                 {{QStringLiteral("extension"), QFileInfo(path).suffix()}},
                                                 {{QStringLiteral("path"), path}, {QStringLiteral("reason"), error}});
                // The log entry above is made even when the model has gone; only the warning needs
                // it.
                if (self) {
                    Q_EMIT self->warningRaised(
                        failureTitle,
                        QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), error));
                }
            });
        });
}

// Hands the untagged sources to the history tab as two sets, video ids and filenames.
void ProjectAnalysisModel::showInHistory()
{
    QStringList videoIds;
    QStringList filenames;
    for (const MatchedSource &source : untaggedSources()) {
        // A source without an id is still represented by its filename, so the two lists can differ
        // in length and must not be read as pairs.
        if (!source.videoId.isEmpty())
            videoIds << source.videoId;
        filenames << source.filename;
    }
    for (QStringList *set : {&videoIds, &filenames}) {
        // unique() drops only neighbouring repeats, hence the sort: b, a, b becomes a, b, b and
        // then a, b.
        std::sort(set->begin(), set->end());
        set->erase(std::unique(set->begin(), set->end()), set->end());
    }
    const bool demo = m_state.fromDemo;
    // Both posts reach the window at once: the tab switch deletes this screen (later) and builds
    // the history list, which then takes the filter. Nothing below touches this model.
    Q_EMIT historyWindowRequested(demo);
    AppBus::shared().postSwitchToHistoryTab();
    AppBus::shared().postFilterHistoryToSources(videoIds, filenames);
}
