#pragma once

#include "UntrackedScan.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

// The sheet that lists a scan's untracked files, each with a check box, for adoption. "adopt
// selected" hands the ticked files to onAdopt; every other way of closing it calls onDismiss.
// GUI thread; a child of the pane that opens it.
class UntrackedClipsSheet final : public QDialog
{
    Q_OBJECT

public:
    UntrackedClipsSheet(const UntrackedScanResults &results, std::function<void(const QStringList &)> onAdopt,
                        std::function<void()> onDismiss, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QPushButton *adoptButton() const { return m_adopt; }
    QStringList tickedFiles() const;

private:
    void updateAdopt();

    QStringList m_files;
    QListWidget *m_list;
    QPushButton *m_adopt;
    bool m_adopting = false;
};
