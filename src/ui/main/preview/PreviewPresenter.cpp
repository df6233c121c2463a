/*
 * Decides what the preview holds and fills it through asynchronous loaders. A request resets the
 * state, which raises m_generation, and then starts a still or a player load if there is a path.
 * Each answer compares the number it captured with the current one and drops itself when a later
 * request has come in. slot() derives what to show from the stored results, and changed tells
 * listeners to read them again.
 */
#include "ui/main/preview/PreviewPresenter.h"

#include "core/base/WorkPool.h"
#include "core/media/PosterFrame.h"
#include "platform/MediaModule.h"
#include "ui/main/rules/PreviewTarget.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Big stills are read at a size that still looks sharp in the 140-point slot on a dense screen.
constexpr int maxStillSide = 1600;

QImage readStill(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A 4000 x 3000 picture is read at 1600 x 1200, a smaller one as it is. The limit is a square,
    // so it holds whichever way the picture is turned. If the reader cannot tell the size, the
    // picture is read in full.
    if (size.isValid() && (size.width() > maxStillSide || size.height() > maxStillSide))
        reader.setScaledSize(size.scaled(maxStillSide, maxStillSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

PreviewPresenter::Loaders PreviewPresenter::defaultLoaders()
{
    return {
        [](const QString &path) { return WorkPool::run(readStill, path); },
        [](const QString &path) {
            return WorkPool::then(PosterFrame::grab(path), [](const QByteArray &png) {
                return png.isEmpty() ? QImage() : QImage::fromData(png, "PNG");
            });
        },
        [](MediaPlayer *player) { return player->playable(); },
    };
}

PreviewPresenter::PreviewPresenter(QObject *parent)
    : QObject(parent)
    , m_loaders(defaultLoaders())
{
    // Each step of the pulse goes out as changed, so listeners run far more often than once per
    // load.
    connect(&m_finderPulse, &HuePulse::changed, this, &PreviewPresenter::changed);
}

PreviewPresenter::~PreviewPresenter() = default;

PreviewSlot PreviewPresenter::slot() const
{
    if (!m_previewImage.isNull())
        return PreviewSlot::Image;
    // Asked before the player, because loadPlayer sets this flag while the previous player may
    // still be held.
    if (m_playerFailed)
        return PreviewSlot::Failed;
    if (m_player)
        return PreviewSlot::Player;
    return PreviewSlot::Nothing;
}

void PreviewPresenter::showNewFile(const std::optional<QString> &path)
{
    reset();
    if (!path) {
        setPlayer(nullptr);
        Q_EMIT changed();
        return;
    }
    // For a file that needs a player, the old player stays until the new one has been judged; a
    // still drops it at once. showPickedFile lets go of it beforehand, which is why only
    // Form::NewFile clears it later.
    load(*path, Form::NewFile);
    m_finderPulse.start();
}

void PreviewPresenter::showPickedFile(const QString &path)
{
    reset();
    setPlayer(nullptr);
    load(path, Form::Pick);
}

void PreviewPresenter::clickPoster()
{
    if (!m_player)
        return;
    m_showingPoster = false;
    m_player->setPosition(0);
    m_player->play();
    Q_EMIT changed();
}

// Clears what belongs to the last request except m_player, which the callers replace in their own
// time.
void PreviewPresenter::reset()
{
    // This is what cancels a running load: its late answer finds another number and returns.
    ++m_generation;
    // A load that is overtaken is never decided: its player goes now, and its answer with it.
    if (m_loading && m_loading != m_player)
        m_loading->deleteLater();
    m_loading = nullptr;
    m_playerFailed = false;
    m_posterImage = QImage();
    m_posterMissing = false;
    m_previewImage = QImage();
    m_showingPoster = true;
}

void PreviewPresenter::load(const QString &path, Form form)
{
    if (PreviewTarget::isImageFile(path)) {
        if (form == Form::NewFile)
            setPlayer(nullptr);
        loadStill(path);
    } else {
        loadPlayer(path, form);
    }
    Q_EMIT changed();
}

void PreviewPresenter::loadStill(const QString &path)
{
    const quint64 generation = m_generation;
    m_loaders.still(path).then(qApp, [this, self = QPointer<PreviewPresenter>(this), generation](const QImage &image) {
        // self is tested first, since m_generation is read through this, which may be gone by now.
        // A still that cannot be read leaves the slot at Nothing.
        if (!self || generation != m_generation || image.isNull())
            return;
        m_previewImage = image;
        Q_EMIT changed();
    });
}

void PreviewPresenter::loadPlayer(const QString &path, Form form)
{
    const quint64 generation = m_generation;
    QPointer<MediaPlayer> candidate = makePlayer(path);
    if (!candidate) {
        // No media module: the file will not play here, as with a missing back end.
        m_playerFailed = true;
        if (form == Form::NewFile)
            setPlayer(nullptr);
        return;
    }
    m_loading = candidate;
    m_loaders.playable(candidate).then(qApp, [this, self = QPointer<PreviewPresenter>(this), generation, candidate, path, form](bool playable) {
        if (!self || generation != m_generation)
            return;
        m_loading = nullptr;
        // The candidate can be deleted while the answer is pending, and that counts as not
        // playable.
        if (!candidate || !playable) {
            if (candidate)
                candidate->deleteLater();
            m_playerFailed = true;
            if (form == Form::NewFile)
                setPlayer(nullptr);
            Q_EMIT changed();
            return;
        }
        setPlayer(candidate);
        Q_EMIT changed();
        // The poster is asked for only once the player is in place, so a file that fails costs no
        // frame grab. Another request can come in meanwhile, hence the second check.
        m_loaders.poster(path).then(qApp, [this, self, generation](const QImage &poster) {
            if (!self || generation != m_generation)
                return;
            m_posterImage = poster;
            // Tells a poster that could not be had from one still on its way, as the image is null
            // in both cases.
            m_posterMissing = poster.isNull();
            Q_EMIT changed();
        });
    });
}

MediaPlayer *PreviewPresenter::makePlayer(const QString &path)
{
    return MediaModule::createPlayer(path, this);
}

void PreviewPresenter::setPlayer(MediaPlayer *player)
{
    if (m_player == player)
        return;
    MediaPlayer *old = m_player;
    m_player = player;
    // m_player already holds the new player, so slot() answers correctly during this signal.
    // PlayerView detaches from the old one here, which is why stopping and deleting it has to wait
    // until afterwards.
    Q_EMIT playerChanged(player);
    if (old) {
        old->stop();
        old->deleteLater();
    }
}
