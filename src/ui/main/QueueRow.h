#pragma once

#include "core/records/QueueItem.h"
#include "ui/main/QueueDisplay.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QWidget>

#include <optional>

class BusySpinner;
class QueueListPresenter;
class MiddleElidedLabel;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// One row of the queue list: the state icon, the title or address with the label badge, the
// progress and status line while it runs, the classified error with its help link when it
// failed, the "HQ" mark, and the controls the item's state allows.
class QueueRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueRow)

public:
    QueueRow(QueueListPresenter *presenter, const QueueItem &item, QWidget *parent = nullptr);

    QUuid itemId() const { return m_item.id; }
    const QueueItem &item() const { return m_item; }
    void setItem(const QueueItem &item, bool selected);

    // The controls shown for the item's state, left to right, by object name: "cancel",
    // "retry", "remove", "copyAttribution".
    QStringList visibleControls() const;
    bool copiedAttribution() const { return m_copiedAttribution; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void showCopied(bool copied);
    void copyAttribution();
    QToolButton *control(const QString &name, Symbol symbol, MainStyle::Tone tone);

    QueueListPresenter *m_presenter;
    QueueItem m_item;
    bool m_selected = false;
    bool m_copiedAttribution = false;
    std::optional<QueueDisplay::StateGroup> m_shownGroup;

    QLabel *m_icon;
    BusySpinner *m_spinner;
    MiddleElidedLabel *m_title;
    QLabel *m_badge;
    QProgressBar *m_progress;
    QLabel *m_status;
    QLabel *m_error;
    QPushButton *m_more;
    QLabel *m_quality;
    QToolButton *m_cancel;
    QToolButton *m_remove;
    QToolButton *m_retry;
    QToolButton *m_copy;
    QLabel *m_doneMark;
    QString m_faqAnchor;
};
