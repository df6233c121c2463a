#pragma once

#include <QWidget>

class GuidedTour;
class QVariantAnimation;

// The invitation to adopt outside files, shown while the queue is empty and nothing is
// previewed: a dashed box that a click opens the file picker on. It lights up while a drag
// hovers over the window, and breathes on the first page of the guided tour's adoption stop.
class AdoptDropZone final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdoptDropZone)

public:
    explicit AdoptDropZone(GuidedTour *tour, QWidget *parent = nullptr);

    bool isGlowing() const;
    bool isPulseOn() const { return m_pulseOn; }
    void setDropTargeted(bool targeted);
    bool isDropTargeted() const { return m_dropTargeted; }

Q_SIGNALS:
    // A file chosen in the picker.
    void fileChosen(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followGlow();

    GuidedTour *m_tour;
    QVariantAnimation *m_breath;
    bool m_dropTargeted = false;
    bool m_pulseOn = false;
    qreal m_phase = 0.0; // 0 at the dim end of a breath, 1 at the bright end
};
