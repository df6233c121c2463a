#pragma once

#include "records/HistoryEntry.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;

// The history tab's small sheets. Each is a window-modal dialog over the tab; GUI thread.

// Applies one project label to the checked entries: a field with the labels already used.
class BatchLabelSheet : public QDialog
{
    Q_OBJECT

public:
    BatchLabelSheet(int count, const QString &labelText, const QStringList &existingLabels,
                    std::function<void(const QString &)> onApply, QWidget *parent = nullptr);

    QComboBox *field() const { return m_field; }
    void apply();

private:
    QComboBox *m_field;
    std::function<void(const QString &)> m_onApply;
};

// The credits export of the checked entries. Its least form names what it was given; the
// export itself belongs to the source report.
class AttributionExportView : public QDialog
{
    Q_OBJECT

public:
    explicit AttributionExportView(const QList<HistoryEntry> &entries, QWidget *parent = nullptr);

    static QString countText(qsizetype count);
};
