#pragma once

#include "core/adoption/BatchEvidence.h"

#include <QFrame>
#include <QUuid>

class QPushButton;

// The "why this row" popup of a batch adoption row: the lines of the item's evidence in a frame
// 360 pixels wide, with "open source" where the embedded address parses. A click outside closes
// it and reports where it landed, so the sheet can tell a second click on the same info button
// (close) from one on another row's (move).
//
// GUI thread; the batch sheet owns it and rebuilds it for each item shown.
class EvidencePopup final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EvidencePopup)

public:
    EvidencePopup(const BatchItem &item, QWidget *parent = nullptr);

    const QUuid &itemId() const { return m_itemId; }
    QPushButton *openSourceButton() const { return m_openSource; }

Q_SIGNALS:
    // Closed by a press outside it, at `globalPosition`.
    void pressedOutside(const QPoint &globalPosition);
    void closed(const QUuid &itemId);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QUuid m_itemId;
    QPushButton *m_openSource = nullptr;
};
