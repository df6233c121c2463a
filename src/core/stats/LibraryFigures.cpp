#include "core/stats/LibraryFigures.h"

#include "core/stats/DownloadsOverTime.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using Counts = QHash<QString, qint64>;

QList<NamedCount> sortedByCount(const Counts &counts)
{
    QList<NamedCount> result;
    result.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        result.append({it.key(), it.value()});
    std::sort(result.begin(), result.end(), [](const NamedCount &a, const NamedCount &b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return result;
}

// The extension after the last full stop of the name; empty without one.
QStringView extensionOf(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : QStringView(filename).sliced(dot + 1);
}

// An extension of at most four ASCII letters or digits, lower-cased into `out`; false for any
// other, which no table holds. Runs once per entry, so without a lower-cased string copy.
bool shortExtension(QStringView extension, char (&out)[5])
{
    if (extension.isEmpty() || extension.size() > 4)
        return false;
    qsizetype i = 0;
    for (const QChar c : extension) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return false;
        out[i++] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    out[i] = '\0';
    return true;
}

bool isOneOf(const char *extension, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

bool isAudioExtension(const char *extension)
{
    return isOneOf(extension, {"mp3", "m4a", "wav", "flac", "aac", "ogg", "opus", "aiff", "aif", "wma"});
}

bool isImageExtension(const char *extension)
{
    return isOneOf(extension, {"jpg", "jpeg", "png", "gif", "webp", "tiff", "bmp", "heic", "svg"});
}

// Compared with the platform exactly as the address derivation spells it.
bool isStockOrWirePlatform(const QString &platform)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"Getty Images", "iStock", "Shutterstock", "Unsplash", "Storyblocks", "Pond5",
                                 "Dissolve", "Artgrid", "Reuters", "AP News", "AFP"})
            set.insert(QString::fromUtf8(name));
        return set;
    }();
    return names.contains(platform);
}

QString shownTitle(const HistoryEntry &entry)
{
    if (!entry.title.isEmpty())
        return entry.title;
    if (!entry.displayName.isEmpty())
        return entry.displayName;
    return entry.filename;
}

// The texts are counted as the entries hold them, and each distinct one decoded once.
qint64 distinctNonEmpty(const EntryStore &entries, EntryStore::Field field)
{
    QSet<QByteArrayView> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArrayView text = entries.utf8(i, field);
        if (!text.isEmpty())
            seen.insert(text);
    }
    return seen.size();
}

Counts decodedCounts(const QHash<QByteArrayView, qint64> &counts)
{
    Counts decoded;
    decoded.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        decoded[EntryStore::decoded(it.key())] += it.value();
    return decoded;
}

} // namespace

namespace LibraryStats {

QString miscLabel()
{
    return QStringLiteral("misc");
}

QString untaggedLabel()
{
    return QStringLiteral("(untagged)");
}

QList<NamedCount> platformCounts(const EntryStore &entries)
{
    QHash<QByteArrayView, qint64> counts;
    for (qsizetype i = 0; i < entries.size(); ++i)
        ++counts[entries.utf8(i, EntryStore::Field::Platform)];
    return sortedByCount(decodedCounts(counts));
}

QList<NamedCount> displayPlatformCounts(const QList<NamedCount> &platformCounts)
{
    if (platformCounts.size() <= kDisplayedPlatforms)
        return platformCounts;
    QList<NamedCount> result = platformCounts.first(kDisplayedPlatforms);
    qint64 rest = 0;
    for (qsizetype i = kDisplayedPlatforms; i < platformCounts.size(); ++i)
        rest += platformCounts.at(i).count;
    result.append({miscLabel(), rest});
    return result;
}

QList<NamedCount> topSources(const EntryStore &entries)
{
    // Counted by name and platform, and the key text made once per distinct pair.
    QHash<std::pair<QByteArrayView, QByteArrayView>, qint64> pairs;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArrayView displayName = entries.utf8(i, EntryStore::Field::DisplayName);
        const QByteArrayView source = displayName.isEmpty() ? entries.utf8(i, EntryStore::Field::Username) : displayName;
        if (!source.isEmpty())
            ++pairs[{source, entries.utf8(i, EntryStore::Field::Platform)}];
    }
    // Only the pairs that can be among the kept ones have their key text made: at a million rows
    // there were a hundred thousand pairs and more, and their texts, their table and their order
    // stood for a moment at tens of megabytes. Two pairs make one text only where a name holds
    // the text that joins it to its platform; then every pair is counted by its text, as it is.
    qint64 least = 0;
    bool oneTextEach = true;
    if (pairs.size() > kTopSources) {
        std::vector<qint64> each;
        each.reserve(size_t(pairs.size()));
        for (auto it = pairs.cbegin(); it != pairs.cend() && oneTextEach; ++it) {
            each.push_back(it.value());
            oneTextEach = !it.key().first.contains(QByteArrayView(" ["));
        }
        if (oneTextEach) {
            std::nth_element(each.begin(), each.begin() + (kTopSources - 1), each.end(), std::greater<>());
            least = each[kTopSources - 1];
        }
    }
    Counts counts;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        if (it.value() >= least)
            counts[EntryStore::decoded(it.key().first) + QStringLiteral(" [") + EntryStore::decoded(it.key().second)
                   + u']'] += it.value();
    }
    QList<NamedCount> sorted = sortedByCount(counts);
    if (sorted.size() > kTopSources)
        sorted.resize(kTopSources);
    return sorted;
}

QList<NamedCount> projectCounts(const EntryStore &entries)
{
    QHash<QByteArrayView, qint64> labels;
    for (qsizetype i = 0; i < entries.size(); ++i)
        ++labels[entries.utf8(i, EntryStore::Field::ProjectTag)];
    Counts counts;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        counts[it.key().isEmpty() ? untaggedLabel() : EntryStore::decoded(it.key())] += it.value();
    return sortedByCount(counts);
}

EntryTypeCounts entryTypes(const EntryStore &entries)
{
    EntryTypeCounts types;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The kind of file wins over where it came from: an mp3 from a video site is audio.
        char extension[5];
        const QString filename = entries.text(i, EntryStore::Field::Filename);
        const bool known = shortExtension(extensionOf(filename), extension);
        if (known && isAudioExtension(extension)) {
            ++types.audio;
            continue;
        }
        if (known && isImageExtension(extension)) {
            ++types.img;
            continue;
        }
        const QString platform = entries.text(i, EntryStore::Field::Platform);
        if (isStockOrWirePlatform(platform))
            ++types.stock;
        else if (platform == QLatin1String("YouTube"))
            ++types.yt;
        else
            ++types.other;
    }
    return types;
}

QList<RecentEntry> recentEntries(const EntryStore &entries)
{
    // The kept ones in order, greatest date first; a later entry joins only with a strictly greater
    // date, so among equal dates the one met first (logged later) stays ahead.
    std::array<qsizetype, kRecentEntries> kept{};
    qsizetype keptCount = 0;
    // Dates are compared as the entries hold them: "yyyy-MM-dd HH:mm" orders as its bytes do.
    const auto dateOf = [&entries](qsizetype i) { return entries.utf8(i, EntryStore::Field::Date); };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArrayView date = dateOf(i);
        qsizetype at = keptCount;
        while (at > 0 && dateOf(kept[at - 1]) < date)
            --at;
        if (at >= kRecentEntries)
            continue;
        const qsizetype last = std::min<qsizetype>(keptCount, kRecentEntries - 1);
        for (qsizetype k = last; k > at; --k)
            kept[k] = kept[k - 1];
        kept[at] = i;
        keptCount = std::min<qsizetype>(keptCount + 1, kRecentEntries);
    }
    QList<RecentEntry> result;
    for (qsizetype k = 0; k < keptCount; ++k) {
        const HistoryEntry &entry = entries.at(kept[k]);
        result.append({shownTitle(entry), entry.date.left(10)});
    }
    return result;
}

LibraryFigures compute(const EntryStore &entries, const QLocale &locale)
{
    LibraryFigures figures;
    figures.entryCount = entries.size();
    figures.platformCounts = platformCounts(entries);
    figures.platformTotal = figures.platformCounts.size();
    figures.displayPlatformCounts = displayPlatformCounts(figures.platformCounts);
    figures.sourceTotal = distinctNonEmpty(entries, EntryStore::Field::Username);
    figures.projectTotal = distinctNonEmpty(entries, EntryStore::Field::ProjectTag);
    figures.topSources = topSources(entries);
    figures.projectCounts = projectCounts(entries);
    figures.entryTypes = entryTypes(entries);
    figures.recentEntries = recentEntries(entries);
    figures.weeklyDownloads = weeklyDownloads(entries, locale);
    figures.monthlyDownloads = monthlyDownloads(entries);
    return figures;
}

} // namespace LibraryStats
