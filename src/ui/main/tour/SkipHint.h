#pragma once

#include "ui/main/tour/ParentOverlay.h"

class GuidedTour;
class QVariantAnimation;

// After the tour is skipped: a short note at the top of the main window that the tour waits in
// the help menu. It slides down and fades in, and leaves the same way once the tour hides it.
class SkipHint final : public ParentOverlay
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkipHint)

public:
    static inline const QString text = QStringLiteral("you can find the tour in the help menu any time!");

    SkipHint(GuidedTour *tour, QWidget *parent);

    // Fully in view (0 while hidden, 1 when shown, between while it moves).
    qreal presence() const { return m_presence; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(bool visible);

    QVariantAnimation *m_motion;
    qreal m_presence = 0.0;
};
