/*
 * Classifies the first item of a drop and reports what to do with it through decided(). A file or
 * address is decided within handleDrop() itself; a folder goes through act() twice, first to start
 * the scan and again, in a later turn, with the media found. The generation counter ties a scan to
 * the drop that began it.
 */
#include "core/support/DropHandler.h"

#include "core/base/LaterTurn.h"
#include "core/base/WorkPool.h"
#include "core/media/MediaFolderScan.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

DropHandler::DropHandler(Predicate acceptsDrops, AddressTest isImageURL, QObject *parent)
    : QObject(parent)
    , m_acceptsDrops(std::move(acceptsDrops))
    , m_isImageURL(std::move(isImageURL))
{
}

bool DropHandler::handleDrop(const QMimeData &data)
{
    if (!m_acceptsDrops())
        return false;
    const std::optional<DropDecision::DroppedItem> item = DropDecision::firstItem(data);
    if (!item)
        return false;

    // Counted before the item's kind is looked at, so even a text without an address outdates a
    // running scan, while a refused drop leaves it alone.
    ++m_generation;
    switch (item->kind) {
    case DropDecision::DroppedItem::Kind::File:
        act(DropDecision::forFile(item->value));
        break;
    case DropDecision::DroppedItem::Kind::WebAddress:
        handleWebAddress(item->value);
        break;
    case DropDecision::DroppedItem::Kind::Text:
        if (const std::optional<QString> address = DropDecision::webAddressFromText(item->value))
            handleWebAddress(*address);
        break;
    }
    return true;
}

void DropHandler::handleWebAddress(const QString &address)
{
    act(DropDecision::forWebAddress(address, m_isImageURL(address)));
}

void DropHandler::act(const DropDecision::Decision &decision)
{
    switch (decision.action) {
    case DropDecision::Action::Ignore:
        return;
    case DropDecision::Action::ScanFolder: {
        // A large folder takes a while to walk; the window stays responsive meanwhile.
        const quint64 generation = m_generation;
        // The decision always comes after the drop, even for a scan done before this line ends.
        LaterTurn::handBack(WorkPool::run(&MediaFolderScan::scanDirectoryForMedia, decision.path),
                            [self = QPointer<DropHandler>(this), generation](const QStringList &found) {
                                // The handler may be gone when the scan ends, so self is tested
                                // before its counter is read.
                                if (self && generation == self->m_generation)
                                    self->act(DropDecision::forFolderScan(found));
                            });
        return;
    }
    default:
        Q_EMIT decided(decision);
        return;
    }
}
