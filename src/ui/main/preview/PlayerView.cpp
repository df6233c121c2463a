/*
 * Switches between a poster page and a player page, and ties the control bar to the player the
 * presenter holds. The presenter's playerChanged leads to attach, which hands the video view and a
 * callback to the new player; its changed leads to refresh, which picks the page. The player's
 * callback ends in refreshControls, which reads the state afresh instead of tracking it. Button
 * and slider act on the attached player directly, while a click on the poster goes through the
 * presenter.
 */
#include "ui/main/preview/PlayerView.h"

#include "platform/MediaModule.h"
#include "platform/MediaPlayer.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/preview/RoundedImage.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The player's picture; where the media module cannot be loaded no player is ever made, and an
// empty area keeps the view's layout.
QWidget *videoView(QWidget *parent)
{
    QWidget *view = MediaModule::createVideoView(parent);
    return view ? view : new QWidget(parent);
}

// Seconds are cut, not rounded, and minutes run on past the hour: 65,900 ms gives 1:05 and
// 3,600,000 ms gives 60:00.
QString clock(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The poster frame, fitted into the view and rounded, with a play symbol in its centre. One
// click starts playback.
class PosterView : public QWidget
{
public:
    explicit PosterView(PreviewPresenter *presenter, QWidget *parent)
        : QWidget(parent)
        , m_presenter(presenter)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QImage poster = m_presenter->posterImage();
        // Without a poster the play symbol is left out too, though a click still reaches the
        // presenter.
        if (poster.isNull())
            return;
        QPainter painter(this);
        const QRect target = RoundedImage::paintFitted(painter, poster, rect());

        constexpr int symbolSize = 36;
        // Centred on the rectangle returned for the picture, not on the whole view.
        const QRect symbolRect(target.center() - QPoint(symbolSize / 2, symbolSize / 2), QSize(symbolSize, symbolSize));
        const qreal ratio = devicePixelRatioF();
        // A soft shadow: black at half opacity, 2 points down.
        painter.setOpacity(0.5);
        painter.drawPixmap(symbolRect.translated(0, 2), Symbols::pixmap(Symbol::PlayCircleFill, Qt::black, symbolSize, ratio));
        // Opacity stays set on the painter, so it goes back to full before the white symbol covers
        // its shadow.
        painter.setOpacity(1.0);
        painter.drawPixmap(symbolRect, Symbols::pixmap(Symbol::PlayCircleFill, Qt::white, symbolSize, ratio));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_presenter->clickPoster();
    }

private:
    PreviewPresenter *m_presenter;
};

} // namespace

// Members are initialised in the order the header declares them; m_playerPage has to stay ahead of
// the video, button, slider and label that take it as their parent.
PlayerView::PlayerView(PreviewPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_pages(new QStackedLayout(this))
    , m_poster(new PosterView(presenter, this))
    , m_playerPage(new QWidget(this))
    , m_video(videoView(m_playerPage))
    , m_playPause(MainStyle::iconButton(m_playerPage))
    , m_position(new QSlider(Qt::Horizontal, m_playerPage))
    , m_time(MainStyle::label(QString(), 10, MainStyle::Tone::Secondary, QFont::Normal, m_playerPage))
{
    // Its full height unless the window is short of room; the video and poster scale to fit.
    setMaximumHeight(viewHeight);
    setMinimumHeight(0);
    m_poster->setObjectName(QStringLiteral("poster"));

    auto *column = new QVBoxLayout(m_playerPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_video, 1);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    bar->setSpacing(6);
    bar->addWidget(m_playPause);
    bar->addWidget(m_position, 1);
    bar->addWidget(m_time);
    column->addLayout(bar);
    m_playPause->setIconSize(QSize(14, 14));
    m_playPause->setObjectName(QStringLiteral("playPause"));
    m_position->setObjectName(QStringLiteral("position"));

    m_pages->addWidget(m_playerPage);
    m_pages->addWidget(m_poster);

    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (!m_attached)
            return;
        if (m_attached->isPlaying())
            m_attached->pause();
        else
            m_attached->play();
    });
    // sliderMoved comes only from the user dragging the handle, so the setValue in refreshControls
    // does not return here as a seek.
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) {
        if (m_attached)
            m_attached->setPosition(ms);
    });
    connect(presenter, &PreviewPresenter::playerChanged, this, &PlayerView::attach);
    connect(presenter, &PreviewPresenter::changed, this, &PlayerView::refresh);
    // The presenter may already hold a player, and its signals only tell of later changes.
    attach(presenter->player());
    refresh();
}

bool PlayerView::posterShown() const
{
    return m_pages->currentWidget() == m_poster;
}

void PlayerView::attach(MediaPlayer *player)
{
    if (m_attached == player)
        return;
    // The old player lets go of the view before the new one takes it; otherwise its callback would
    // go on refreshing the controls and two players would share one video view. The presenter
    // emits playerChanged before it deletes the old player, so these calls still reach a live
    // object.
    if (m_attached) {
        disconnect(m_attached, nullptr, this, nullptr);
        m_attached->setOnChange(nullptr);
        m_attached->setVideoView(nullptr);
    }
    m_attached = player;
    if (player) {
        player->setVideoView(m_video);
        // The player may outlive this view (it belongs to the presenter).
        player->setOnChange([view = QPointer<PlayerView>(this)] {
            if (view)
                view->refreshControls();
        });
        // If the player is destroyed while attached, the pointer is cleared so that the controls
        // do not call into it. The comparison leaves a newer player alone.
        connect(player, &QObject::destroyed, this, [this, player] {
            if (m_attached == player)
                m_attached = nullptr;
        });
    }
    refreshControls();
}

void PlayerView::refresh()
{
    m_pages->setCurrentWidget(m_presenter->posterVisible() ? m_poster : m_playerPage);
    // A poster image can arrive while its page is already the current one, and setting the same
    // page again would not repaint it.
    m_poster->update();
}

void PlayerView::refreshControls()
{
    const bool playing = m_attached && m_attached->isPlaying();
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setEnabled(m_attached);
    const qint64 duration = m_attached ? m_attached->duration() : 0;
    const qint64 position = m_attached ? m_attached->position() : 0;
    // The range goes first because a slider clamps its value: a position of 90,000 set against an
    // old range of 60,000 would stop at 60,000.
    m_position->setRange(0, int(duration));
    // Playback must not pull the handle away from a user who holds it; the time text goes on
    // following the player.
    if (!m_position->isSliderDown())
        m_position->setValue(int(position));
    m_time->setText(clock(position) + QStringLiteral(" / ") + clock(duration));
}
