/*
 * Passes each drop to a DropHandler and carries out the decision it reports through its signal:
 * emitting a report request, starting an image download, filling the address field or storing
 * files for adoption. The stored files are the state the adoption sheets depend on, and both
 * setters announce changes through the same signal, so a listener has to read both values.
 */
#include "ui/main/DropsPresenter.h"

#include "core/support/DropHandler.h"
#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/rules/GuidedTour.h"

#include <QUuid>

// The handler gets callbacks instead of values, so the tour and the image test are asked when it
// needs them and not once at construction.
DropsPresenter::DropsPresenter(QueueBackend *queue, const Sections &sections, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_sections(sections)
    , m_handler(new DropHandler([this] { return m_sections.tour->acceptsDrops(); },
                                [this](const QString &address) { return m_queue->isImageURL(address); }, this))
{
    connect(m_handler, &DropHandler::decided, this, &DropsPresenter::takeDrop);
}

bool DropsPresenter::handleDrop(const QMimeData &data)
{
    return m_handler->handleDrop(data);
}

void DropsPresenter::setExternalFileItem(const std::optional<ExternalFileItem> &item)
{
    m_externalFileItem = item;
    // Emitted on each call, also when nullopt clears the item or the same item is set again.
    Q_EMIT adoptionChanged();
}

void DropsPresenter::setBatchAdoptFiles(const std::optional<QStringList> &files)
{
    m_batchAdoptFiles = files;
    Q_EMIT adoptionChanged();
}

bool DropsPresenter::showAdoptDropZone() const
{
    return m_queue->items().isEmpty() && !m_sections.queueList->previewFilePath();
}

void DropsPresenter::adoptPickedFile(const QString &path)
{
    // The fresh id keeps two picks of the same path apart as separate items.
    setExternalFileItem(ExternalFileItem{QUuid::createUuid(), path});
}

void DropsPresenter::takeDrop(const DropDecision::Decision &decision)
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
        // The label is read at this moment, so later typing does not change what this download was
        // given.
        m_queue->downloadImage(decision.address, m_sections.label->text());
        return;
    case DropDecision::Action::FillAddress:
        m_sections.addressEntry->setUrlText(decision.address);
        return;
    case DropDecision::Action::Ignore:
    case DropDecision::Action::ScanFolder:
        return;
    }
}
