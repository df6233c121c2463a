#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

// A player for one local file, with its sound on the default output. The media framework lives in
// a module loaded on first use (MediaModule), so the program itself never links it: this is all
// the windows see of it. Everything here is inline or pure, since the module cannot reach the
// program's own symbols. GUI thread only; the player belongs to its parent.
class MediaPlayer : public QObject
{
public:
    using QObject::QObject;
    ~MediaPlayer() override = default;
    Q_DISABLE_COPY_MOVE(MediaPlayer)

    virtual QString sourcePath() const = 0;
    // Resolves once the player knows whether its file loads; an error, a missing back end or a
    // file that never answers counts as not playable.
    virtual QFuture<bool> playable() = 0;

    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0; // milliseconds
    virtual qint64 duration() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;

    // Shows the picture in `view`, a view made by MediaModule::createVideoView(); null shows it
    // nowhere.
    virtual void setVideoView(QWidget *view) = 0;
    virtual QWidget *videoView() const = 0;

    // Called whenever the position, the duration or whether it plays changes; one listener.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

protected:
    void notifyChange() const
    {
        if (m_onChange)
            m_onChange();
    }

private:
    std::function<void()> m_onChange;
};
