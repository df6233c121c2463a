#pragma once

#include "platform/MediaPlayer.h"
#include "ui/widgets/HuePulse.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// What the preview's media slot shows.
enum class PreviewSlot {
    Nothing, // no file, an image that did not load, or a player still loading
    Image,   // the still image
    Failed,  // the panel saying the file will not play here
    Player,  // the player, with the poster over it until it is clicked
};

// The media of the main window's preview: the still image, or a player with its poster frame,
// or the failure panel, for the file the window previews. Every new file or pick starts a new
// load; whatever an older load brings back after that (its image, its playability, its poster)
// is dropped, so the preview never shows a file that is no longer the one chosen. GUI thread
// only.
class PreviewPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewPresenter)

public:
    // The slow parts of a load, run off the GUI thread; tests replace them.
    struct Loaders
    {
        std::function<QFuture<QImage>(const QString &path)> still;
        std::function<QFuture<QImage>(const QString &path)> poster;
        // Whether the player, given its source, can play it.
        std::function<QFuture<bool>(MediaPlayer *player)> playable;
    };
    static Loaders defaultLoaders();

    explicit PreviewPresenter(QObject *parent = nullptr);
    ~PreviewPresenter() override;
    void setLoadersForTesting(Loaders loaders) { m_loaders = std::move(loaders); }

    PreviewSlot slot() const;
    QImage previewImage() const { return m_previewImage; }
    bool playerFailed() const { return m_playerFailed; }
    MediaPlayer *player() const { return m_player; }
    QImage posterImage() const { return m_posterImage; }
    bool showingPoster() const { return m_showingPoster; }
    // The poster covers the player until it is clicked, also while its frame is still being
    // grabbed: the player's controls show once, when the poster goes (or when no frame came).
    bool posterVisible() const { return m_showingPoster && !m_posterMissing; }
    HuePulse *finderPulse() { return &m_finderPulse; }

    // The queue finished a file (or its newest file went away): preview it and make the reveal
    // control pulse. Until the new file is known to play, the last player stays in place.
    void showNewFile(const std::optional<QString> &path);
    // The user picked a finished row: preview its file, without a pulse.
    void showPickedFile(const QString &path);
    // A click on the poster: it goes away and the file plays from the start.
    void clickPoster();

Q_SIGNALS:
    void changed();
    // The player object was replaced (or removed); views attach their video output to it.
    void playerChanged(MediaPlayer *player);

private:
    enum class Form { NewFile, Pick };
    void reset();
    void load(const QString &path, Form form);
    void loadStill(const QString &path);
    void loadPlayer(const QString &path, Form form);
    void setPlayer(MediaPlayer *player);
    MediaPlayer *makePlayer(const QString &path);

    Loaders m_loaders;
    quint64 m_generation = 0;
    QImage m_previewImage;
    bool m_playerFailed = false;
    QPointer<MediaPlayer> m_player;
    QPointer<MediaPlayer> m_loading; // the player of the load in progress, until it is decided
    QImage m_posterImage;
    bool m_showingPoster = true;
    bool m_posterMissing = false; // the grab gave no frame
    HuePulse m_finderPulse;
};
