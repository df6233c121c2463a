/*
 * Holds the choice behind the two pills and derives from it the words shown around them. choose()
 * takes a menu entry's text and updates the fields; the other methods only read them, and
 * isAudioOnly() decides which set of titles, menus and hints applies. The video and the audio
 * preference are kept apart, so switching format loses neither.
 */
#include "ui/main/QualitySelection.h"

namespace {

// These texts are both what the menus show and what choose() compares with, so menus and
// comparison must go on sharing the constants.
const QString kVideo = QStringLiteral("video");
const QString kAudioOnly = QStringLiteral("audio only");
const QString kDefaultQuality = QStringLiteral("default quality");
const QString kBestAvailable = QStringLiteral("best available");
const QString kMp3 = QStringLiteral("mp3");
const QString kBestAudio = QStringLiteral("best quality (m4a/opus)");

} // namespace

void QualitySelection::choose(const QString &entry)
{
    if (entry == kVideo) {
        formatChoice = 0;
        // Brings back the earlier video preference: "best available", then "audio only", then
        // "video" ends at Highest again, because videoQuality stayed 1 throughout.
        selectedQuality = videoQuality == 1 ? QualityChoice::Highest : QualityChoice::Default;
    } else if (entry == kAudioOnly) {
        formatChoice = 1;
        selectedQuality = QualityChoice::AudioOnly;
    } else if (entry == kDefaultQuality) {
        // secondMenu() offers this entry only while the format is video, so formatChoice needs no
        // change.
        videoQuality = 0;
        selectedQuality = QualityChoice::Default;
    } else if (entry == kBestAvailable) {
        videoQuality = 1;
        selectedQuality = QualityChoice::Highest;
    } else if (entry == kMp3) {
        // selectedQuality stays as it is; the format reaches an item through itemAudioFormat().
        audioFormat = AudioFormat::Mp3;
    } else if (entry == kBestAudio) {
        audioFormat = AudioFormat::Best;
    }
}

std::optional<AudioFormat> QualitySelection::itemAudioFormat() const
{
    // For video the stored audio preference is held back, even though audioFormat always has a
    // value.
    if (selectedQuality == QualityChoice::AudioOnly)
        return audioFormat;
    return std::nullopt;
}

QString QualitySelection::formatPillTitle() const
{
    return isAudioOnly() ? kAudioOnly : kVideo;
}

QStringList QualitySelection::formatMenu()
{
    return {kVideo, kAudioOnly};
}

QString QualitySelection::connective() const
{
    return isAudioOnly() ? QStringLiteral("as") : QStringLiteral("at");
}

QString QualitySelection::secondPillTitle() const
{
    // The pill shows a shorter text than the menu entry. "best quality" alone is not an entry
    // choose() knows, so a pill title must not be passed back to it.
    if (isAudioOnly())
        return audioFormat == AudioFormat::Mp3 ? kMp3 : QStringLiteral("best quality");
    return videoQuality == 0 ? kDefaultQuality : kBestAvailable;
}

QStringList QualitySelection::secondMenu() const
{
    if (isAudioOnly())
        return {kMp3, kBestAudio};
    return {kDefaultQuality, kBestAvailable};
}

QString QualitySelection::hint() const
{
    return isAudioOnly() ? QStringLiteral("video sources: only the audio track will be kept")
                         : QStringLiteral("audio-only sources will always fall back to mp3");
}

QList<QualitySelection::InfoBlock> QualitySelection::infoBlocks() const
{
    // The titles reuse the menu constants, so the popover names the choices just as secondMenu()
    // does.
    if (isAudioOnly())
        return {{kMp3, QStringLiteral("Universal. Works everywhere.")},
                {kBestAudio, QStringLiteral("Highest quality available. File may be m4a or opus depending on "
                                            "source — not all software handles opus.")}};
    return {{kDefaultQuality, QStringLiteral("Re-encodes to h264 if needed. Works in Premiere, Final Cut, etc.")},
            {kBestAvailable, QStringLiteral("AV1 or VP9 if available. Best quality, but may not play in "
                                            "QuickTime or older editing apps. Use VLC to be safe.")}};
}
