#pragma once

#include <QWidget>

class MediaPlayer;
class PreviewPresenter;
class QLabel;
class QSlider;
class QStackedLayout;
class QToolButton;

// The preview's player: the video with a small control bar under it (play and pause, position,
// time), or, until it is clicked, the poster frame with a play symbol over it. The poster takes
// the video's place rather than lying over it, since the video may draw in a window of its own.
class PlayerView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlayerView)

public:
    static constexpr int viewHeight = 140;

    explicit PlayerView(PreviewPresenter *presenter, QWidget *parent = nullptr);

    QWidget *posterView() const { return m_poster; }
    // The view the player's picture shows in (a plain area where the media module is missing).
    QWidget *videoWidget() const { return m_video; }
    bool posterShown() const;

private:
    void attach(MediaPlayer *player);
    void refresh();
    void refreshControls();

    PreviewPresenter *m_presenter;
    QStackedLayout *m_pages;
    QWidget *m_poster;
    QWidget *m_playerPage;
    QWidget *m_video;
    QToolButton *m_playPause;
    QSlider *m_position;
    QLabel *m_time;
    MediaPlayer *m_attached = nullptr;
};
