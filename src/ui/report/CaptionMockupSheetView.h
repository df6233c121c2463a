#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QWidget;

// A demonstration of the attribution captions the application can put into a timeline: a still
// with a lower third over it, in two styles shown one after the other. "show me" cross-fades to
// the second style; "got it →" closes the sheet. It touches no data. A fresh sheet is built each
// time it opens, so it always starts on the first style. GUI thread; window-modal over its parent.
class CaptionMockupSheetView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaptionMockupSheetView)

public:
    // How long the cross-fade between the two captions runs.
    static constexpr int fadeMs = 300;

    // picture: the still under the captions; a null image leaves the dark grey area alone.
    explicit CaptionMockupSheetView(const QImage &picture = marathonDemo(), QWidget *parent = nullptr);

    // The bundled still, or a null image when it cannot be loaded.
    static QImage marathonDemo();

    // 0: the full lower third; 1: the minimal broadcast-style one.
    int captionSlide() const { return m_slide; }
    QPushButton *slideButton() const { return m_button; }
    QString subtitle() const;
    bool hasPicture() const;
    // The opacity a slide's caption is drawn with now.
    qreal captionOpacity(int slide) const;

private:
    void showMe();

    int m_slide = 0;
    QLabel *m_subtitle;
    QPushButton *m_button;
    QWidget *m_picture;
    QWidget *m_captions[2];
    QParallelAnimationGroup *m_fade;
};
