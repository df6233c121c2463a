/*
 * Ties the guided tour, the tool install flow and dropped files to the window.
 * connectTourAndDrops() makes the drop handler, sends its decisions to takeDrop(), and turns each
 * change of tour, tools or setup sheet into layoutChanged, after which the visibility getters may
 * answer differently. It needs m_tour and m_tools to exist already.
 */
#include "MainWindowModel.h"

#include "support/DropHandler.h"
#include "tools/ToolInstallFlow.h"

void MainWindowModel::connectTourAndDrops()
{
    // Both conditions are handed over as functions, so the handler gets the tour's and the queue's
    // answer at the moment it asks, not the one that held at construction.
    m_drops = new DropHandler([this] { return m_tour->acceptsDrops(); },
                              [this](const QString &address) { return m_queue->isImageURL(address); }, this);
    connect(m_drops, &DropHandler::decided, this, &MainWindowModel::takeDrop);
    connect(m_tour, &GuidedTour::positionChanged, this, &MainWindowModel::layoutChanged);
    connect(m_tools, &ToolInstallFlow::isInstallingChanged, this, &MainWindowModel::layoutChanged);
    connect(m_tools, &ToolInstallFlow::showUpdateResultChanged, this, &MainWindowModel::layoutChanged);
    connect(this, &MainWindowModel::showSetupChanged, this, &MainWindowModel::layoutChanged);
}

bool MainWindowModel::updateLogVisible() const
{
    // While the setup sheet is up this is false even during an install; once the sheet closes, a
    // running install or a result still on show makes it true.
    return (m_tools->isInstalling() || m_tools->showUpdateResult()) && !m_showSetup;
}

bool MainWindowModel::downloadAreaVisible() const
{
    return m_tour->downloadAreaVisible();
}

bool MainWindowModel::showAdoptDropZone() const
{
    return m_queue->items().isEmpty() && !previewFilePath();
}

void MainWindowModel::adoptPickedFile(const QString &path)
{
    // Each adoption gets a fresh id, so adopting the same path twice gives two distinct items.
    setExternalFileItem(ExternalFileItem{QUuid::createUuid(), path});
}

void MainWindowModel::windowClosed()
{
    m_tour->windowClosed();
}

void MainWindowModel::setOriginalSourceEditorOpen(bool open)
{
    setShowOriginalSource(open);
}

void MainWindowModel::openHistoryWindow()
{
    Q_EMIT demoHistoryWindowRequested();
}

void MainWindowModel::takeDrop(const DropDecision::Decision &decision)
{
    switch (decision.action) {
    case DropDecision::Action::OpenReport:
        Q_EMIT reportRequested(decision.path);
        return;
    case DropDecision::Action::AdoptFile:
        adoptPickedFile(decision.path);
        return;
    case DropDecision::Action::AdoptBatch:
        setBatchAdoptFiles(decision.files);
        return;
    case DropDecision::Action::DownloadImage:
        // The label is read when the drop is taken, so the image gets the text the field holds at
        // that moment.
        m_queue->downloadImage(decision.address, m_label->text());
        return;
    case DropDecision::Action::FillAddress:
        setUrlText(decision.address);
        return;
    case DropDecision::Action::Ignore:
    case DropDecision::Action::ScanFolder:
        return;
    }
}
