#include "core/support/DropHandler.h"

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
        // A scan that ends before its continuation is attached would run it at once, inside this
        // drop; the decision is posted so that it always comes after the drop, in one order.
        QtConcurrent::run(&MediaFolderScan::scanDirectoryForMedia, decision.path)
            .then([self = QPointer<DropHandler>(this), generation](const QStringList &found) {
                // Posted to the application object: the handler is looked for only on the GUI
                // thread, where it is destroyed, never from the worker.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, generation, found] {
                        if (self && generation == self->m_generation)
                            self->act(DropDecision::forFolderScan(found));
                    },
                    Qt::QueuedConnection);
            });
        return;
    }
    default:
        Q_EMIT decided(decision);
        return;
    }
}
