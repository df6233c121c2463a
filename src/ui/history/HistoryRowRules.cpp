/*
 * Each function decides one thing about a row from its arguments: file names settle the badges and
 * the music tag offer, while flags and step numbers settle the background, the dimming and the
 * tour badge. chosenBadges() relies on isAudioProxy() to split the proxies into two groups, so
 * changing its extensions changes the badges too.
 */
#include "ui/history/HistoryRowRules.h"

#include <QFileInfo>

namespace HistoryRowRules {

bool isAudioProxy(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("mp3") || extension == QLatin1String("flac");
}

bool dimmed(bool fileMissing, qint64 onboardingStep)
{
    return fileMissing && onboardingStep == 0;
}

QStringList chosenBadges(const QStringList &proxyFiles)
{
    QStringList badges;
    // Video is searched before audio, and the break keeps the first match of each kind: a.flac,
    // b.mp4, c.mp4 gives b.mp4, a.flac.
    for (bool audio : {false, true}) {
        for (const QString &file : proxyFiles) {
            if (isAudioProxy(file) == audio) {
                badges.append(file);
                break;
            }
        }
    }
    return badges;
}

bool offersMusicTags(const QString &filename)
{
    static const QStringList audio{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("m4a"),
                                   QStringLiteral("aac"), QStringLiteral("wav"), QStringLiteral("ogg")};
    // "song.flac." ends in an empty piece, which does not count; a name without a dot is its own
    // last piece.
    const QStringList pieces = filename.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return !pieces.isEmpty() && audio.contains(pieces.constLast().toLower());
}

ProxyQueueManager::Format presetFormat(const QString &stored, ProxyQueueManager::Format fallback)
{
    return ProxyQueueManager::formatFromText(stored).value_or(fallback);
}

QString proxyProgressText(double fraction)
{
    if (fraction <= 0.01)
        return QStringLiteral("generating proxy...");
    // The conversion to int cuts off rather than rounds, so 0.456 shows 45%.
    return QStringLiteral("generating proxy — ") + QString::number(int(fraction * 100)) + QStringLiteral("%");
}

Background background(bool running, bool success, bool failed, bool checked)
{
    if (running)
        return Background::Progress;
    if (success)
        return Background::Success;
    if (failed)
        return Background::Failed;
    return checked ? Background::Checked : Background::None;
}

std::optional<bool> tourBadge(qint64 onboardingStep, qint64 onboardingMainStep, bool hasBadge, qsizetype loadIndex)
{
    if (onboardingStep != 1 || onboardingMainStep != 5 || hasBadge || loadIndex < 0 || loadIndex > 2)
        return std::nullopt;
    // Entries 0 and 1 give false, a video badge, and entry 2 gives true. False still means a
    // badge, so a caller must tell it apart from an empty result.
    return loadIndex == 2;
}

} // namespace HistoryRowRules
