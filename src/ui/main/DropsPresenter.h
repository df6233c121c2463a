#pragma once

#include "core/support/DropDecision.h"
#include "ui/adoption/ExternalFileItem.h"
#include "ui/main/QueueBackend.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AddressEntryPresenter;
class DropHandler;
class GuidedTour;
class LabelFieldPresenter;
class QMimeData;
class QueueListPresenter;

// What a drop on the window or a file picked in the adoption drop zone becomes: an address in the
// field, a direct image download, a timeline for the source report, or one of the two adoption
// sheets, whose files this object holds while they are presented. The queue, the tour and the
// sections it hands drops to are the window's and outlive it.
class DropsPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropsPresenter)

public:
    struct Sections
    {
        GuidedTour *tour;
        LabelFieldPresenter *label;
        AddressEntryPresenter *addressEntry;
        QueueListPresenter *queueList;
    };

    DropsPresenter(QueueBackend *queue, const Sections &sections, QObject *parent = nullptr);

    // False when the drop is not taken (the tour holds drops back, or nothing in it is usable).
    bool handleDrop(const QMimeData &data);

    std::optional<ExternalFileItem> externalFileItem() const { return m_externalFileItem; }
    void setExternalFileItem(const std::optional<ExternalFileItem> &item);
    std::optional<QStringList> batchAdoptFiles() const { return m_batchAdoptFiles; }
    void setBatchAdoptFiles(const std::optional<QStringList> &files);
    // The adoption drop zone invites files while the queue is empty and nothing is previewed.
    bool showAdoptDropZone() const;
    // A file chosen in the drop zone's picker.
    void adoptPickedFile(const QString &path);

Q_SIGNALS:
    void adoptionChanged();
    // A dropped timeline, for the source report.
    void reportRequested(const QString &timelinePath);

private:
    void takeDrop(const DropDecision::Decision &decision);

    QueueBackend *m_queue;
    Sections m_sections;
    DropHandler *m_handler;
    std::optional<ExternalFileItem> m_externalFileItem;
    std::optional<QStringList> m_batchAdoptFiles;
};
