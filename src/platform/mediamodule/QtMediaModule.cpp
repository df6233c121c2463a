// The media module: the one place that links the media framework. The program loads it the first
// time it makes a player, a video view or a sound (platform/MediaModule.h), so a start that shows
// none never pays for the framework and its audio libraries.

#include "platform/MediaModule.h"
#include "platform/MediaPlayer.h"

#include <QAudioOutput>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPointer>
#include <QPromise>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include <memory>

namespace {

// How long a player may take to say whether its source loads.
constexpr int playableLimitMs = 15000;

class QtMediaPlayer final : public MediaPlayer
{
public:
    QtMediaPlayer(const QString &path, QObject *parent)
        : MediaPlayer(parent)
        , m_path(path)
        , m_player(new QMediaPlayer(this))
    {
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setSource(QUrl::fromLocalFile(path));
        const auto changed = [this] { notifyChange(); };
        connect(m_player, &QMediaPlayer::positionChanged, this, changed);
        connect(m_player, &QMediaPlayer::durationChanged, this, changed);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, changed);
    }

    ~QtMediaPlayer() override
    {
        // Gone before this object is: what it says while it stops must not reach a half-destroyed one.
        m_player->disconnect(this);
        delete m_player;
    }

    QString sourcePath() const override { return m_path; }

    QFuture<bool> playable() override
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        auto settle = [promise](bool playable) {
            if (promise->future().isFinished())
                return;
            promise->addResult(playable);
            promise->finish();
        };
        connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [settle](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                settle(true);
            else if (status == QMediaPlayer::InvalidMedia)
                settle(false);
        });
        connect(m_player, &QMediaPlayer::errorOccurred, m_player, [settle] { settle(false); });
        // Without a working media backend the player never reports a status; the panel saying the
        // file will not play here is better than an empty slot for ever.
        if (!m_player->isAvailable())
            settle(false);
        QTimer::singleShot(playableLimitMs, m_player, [settle] { settle(false); });
        return promise->future();
    }

    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }

    void setVideoView(QWidget *view) override
    {
        m_view = qobject_cast<QVideoWidget *>(view);
        m_player->setVideoOutput(m_view);
    }
    QWidget *videoView() const override { return m_view; }

private:
    QString m_path;
    QMediaPlayer *m_player;
    QPointer<QVideoWidget> m_view;
};

MediaPlayer *createPlayer(const QString &path, QObject *parent)
{
    return new QtMediaPlayer(path, parent);
}

QWidget *createVideoView(QWidget *parent)
{
    auto *view = new QVideoWidget(parent);
    view->setAspectRatioMode(Qt::KeepAspectRatio);
    return view;
}

QObject *createSound(const QUrl &source, QObject *parent)
{
    auto *effect = new QSoundEffect(parent);
    effect->setSource(source);
    return effect;
}

void playSound(QObject *sound)
{
    if (auto *effect = qobject_cast<QSoundEffect *>(sound))
        effect->play();
}

void warmUp()
{
    (void)QMediaFormat().supportedFileFormats(QMediaFormat::Decode);
}

constexpr MediaModuleFunctions moduleFunctions{createPlayer, createVideoView, createSound, playSound, warmUp};

} // namespace

extern "C" Q_DECL_EXPORT const MediaModuleFunctions *corvantis_media_functions()
{
    return &moduleFunctions;
}
