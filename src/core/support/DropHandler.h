#pragma once

#include "core/support/DropDecision.h"

#include <QObject>

#include <functional>

class QMimeData;

// Takes the drops of the main window: decides what each one is for and reports the decision.
// A dropped folder is scanned on a pool thread and decided when the scan ends; a scan that ends
// after a newer drop is dropped, so a slow old folder never replaces what came after it. GUI
// thread only.
class DropHandler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropHandler)

public:
    using Predicate = std::function<bool()>;
    using AddressTest = std::function<bool(const QString &address)>;

    // acceptsDrops: whether the window takes drops now (not during the guided tour's stops).
    // isImageURL: whether an address names a direct image.
    DropHandler(Predicate acceptsDrops, AddressTest isImageURL, QObject *parent = nullptr);

    // Whether the drop is taken. The answer comes before the item is examined, so a file that
    // turns out to be no media file is still taken (and then ignored).
    bool handleDrop(const QMimeData &data);

Q_SIGNALS:
    // Every decision that does something (never Ignore or ScanFolder).
    void decided(const DropDecision::Decision &decision);

private:
    void act(const DropDecision::Decision &decision);
    void handleWebAddress(const QString &address);

    Predicate m_acceptsDrops;
    AddressTest m_isImageURL;
    quint64 m_generation = 0;
};
