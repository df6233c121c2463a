/*
 * Works out which file the preview refers to from the queue's items, the picked row and the most
 * recent file, and moves the preview on when a new file arrives. It also starts and stops the help
 * pulse with the error state.
 */
#include "MainWindowModel.h"

#include "main/rules/PreviewTarget.h"
#include "preview/PreviewModel.h"
#include "widgets/HuePulse.h"

#include <QUrl>

namespace {

PreviewTarget::RecentFile recentFileOf(const QueueBackend &queue)
{
    const std::optional<QString> file = queue.mostRecentFile();
    return {file ? std::optional<QUrl>(QUrl::fromLocalFile(*file)) : std::nullopt, queue.mostRecentFilename(),
            queue.mostRecentVideoId()};
}

} // namespace

void MainWindowModel::connectPreview()
{
    connect(m_queue, &QueueBackend::mostRecentFileChanged, this, &MainWindowModel::handleNewFile);
}

std::optional<QString> MainWindowModel::previewFilePath() const
{
    // The path, name and video id getters pass the same three inputs, so they should be changed
    // together.
    const std::optional<QUrl> file = PreviewTarget::fileURL(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
    if (!file)
        return std::nullopt;
    return file->toLocalFile();
}

QString MainWindowModel::previewFilename() const
{
    return PreviewTarget::filename(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
}

QString MainWindowModel::previewVideoId() const
{
    return PreviewTarget::videoId(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
}

void MainWindowModel::handleNewFile()
{
    // The newest file always takes over from a picked row.
    if (!m_selectedItemId.isNull()) {
        // A null id means no picked row. It is cleared before the signals go out, so listeners
        // that read the getters again no longer get the old row.
        m_selectedItemId = QUuid();
        Q_EMIT selectionChanged();
    }
    m_preview->showNewFile(m_queue->mostRecentFile());
    Q_EMIT previewChanged();
}

void MainWindowModel::followErrorState()
{
    const bool errorState = isErrorState();
    // Only a change of state passes, so further queue updates during one error do not restart the
    // pulse.
    if (errorState == m_wasErrorState)
        return;
    m_wasErrorState = errorState;
    if (errorState)
        m_helpPulse->start();
    else
        m_helpPulse->stop();
}
