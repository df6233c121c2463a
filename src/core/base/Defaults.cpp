/*
 * Answers every read of a preference from a map in memory, filled from the settings file on
 * construction and again by useFile(), and hands every change on to a SettingsWriter as well. A
 * typed accessor names its key as a template argument, which lets flag(), integer(), text() and
 * their setters check the key's type against the table during compilation. They then go through
 * value() or setValue(), which build the stored name with storedName() and touch the map under the
 * one mutex. What comes back is converted leniently, since a file holds text, and gives way to a
 * fallback if it doesn't fit. A change is announced by changed() after the mutex is released.
 */
#include "core/base/Defaults.h"

#include "core/base/SettingsWriter.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QStandardPaths>

#include <iterator>
#include <variant>

namespace {

using Key = Defaults::Key;

// The fallback's alternative is the key's type: a flag, an integer or a text.
using Fallback = std::variant<bool, qint64, const char *>;

// These three pick the alternative by index and not by conversion, so a plain 0 is sure to land
// among the integers. The indexes follow the order of the types in Fallback, so the two must be
// changed together.
constexpr Fallback flagFallback(bool on) { return Fallback(std::in_place_index<0>, on); }
constexpr Fallback integerFallback(qint64 n) { return Fallback(std::in_place_index<1>, n); }
constexpr Fallback textFallback(const char *s) { return Fallback(std::in_place_index<2>, s); }

// A row is built wholly from constants, which is what lets the table be checked, and its fallbacks
// be inspected, during compilation.
struct KeyRow
{
    // Repeats the row's own position. Lookups go by index and never read it; it is there for
    // tableFollowsTheEnumeration() to compare.
    Key key;
    // As stored on disk, never to be renamed: files written by earlier versions keep working.
    // "%1" marks where a family's argument goes.
    const char *name;
    // The alternative decides which typed accessors compile for the key. The value itself goes
    // unread for keys read through storedText() or proxyPreset(), where only the type counts.
    Fallback fallback;
};

// In the order of Defaults::Key.
constexpr KeyRow keyTable[] = {
    {Key::DownloadFolderPath, "downloadFolderPath", textFallback("")},
    {Key::RecentLibraryFolders, "recentLibraryFolders", textFallback("")},
    {Key::ReconcileLibraryLocationMode, "reconcileLibraryLocationMode", textFallback("externalFriendly")},
    {Key::DismissedOrphanKeys, "dismissedOrphanKeys", textFallback("")},
    {Key::MetadataTaggingComplete, "metadataTaggingComplete", flagFallback(false)},
    {Key::NotificationShowTitle, "notificationShowTitle", flagFallback(true)},
    {Key::OnboardingStep, "onboardingStep", integerFallback(0)},
    {Key::OnboardingMainStep, "onboardingMainStep", integerFallback(0)},
    {Key::OnboardingReportStep, "onboardingReportStep", integerFallback(0)},
    {Key::OnboardingBookmarkletFlash, "onboardingBookmarkletFlash", flagFallback(false)},
    {Key::TourSkipHintVisible, "tourSkipHintVisible", flagFallback(false)},
    // Each preset has a built-in format of its own (proxyPreset()).
    {Key::ProxyPreset, "proxyPreset%1", textFallback("")},
    {Key::AttributionFormat, "attributionFormat.%1", textFallback("")},
    {Key::AttributionPreviewMode, "attributionPreviewMode", textFallback("mostRecent")},
    {Key::ReportsAnalyzed, "reportsAnalyzed", integerFallback(0)},
    {Key::AppLaunchCount, "appLaunchCount", integerFallback(0)},
    {Key::AutoUpdateReminderDismissedOnLaunch, "autoUpdateReminderDismissedOnLaunch_%1", flagFallback(false)},
    {Key::HelpOpenedFromError, "helpOpenedFromError", flagFallback(false)},
    {Key::HelpScrollAnchor, "helpScrollAnchor", textFallback("")},
    {Key::SettingsSelectedTab, "settingsSelectedTab", integerFallback(0)},
    {Key::OriginalFootageShowMoreByDefault, "originalFootageShowMoreByDefault", flagFallback(false)},
    {Key::ShowCleanExportInMenu, "showCleanExportInMenu", flagFallback(false)},
    {Key::AutoYouTubeLookupEnabled, "autoYouTubeLookupEnabled", flagFallback(true)},
    {Key::AutoYouTubeLookupAsked, "autoYouTubeLookupAsked", flagFallback(false)},
    {Key::DiagnosticsIncludeExtraDetails, "diagnosticsIncludeExtraDetails", flagFallback(false)},
    {Key::CachedToolVersion, "cached_%1_version", textFallback("")},
    {Key::DefaultLibraryMigrated, "defaultLibraryMigrated", flagFallback(false)},
    {Key::RootToLibraryMigrated, "rootToLibraryMigrated", flagFallback(false)},
    {Key::FileNamesMigrated, "fileNamesMigrated", flagFallback(false)},
    {Key::AutomaticallyChecksForUpdates, "automaticallyChecksForUpdates", flagFallback(false)},
    {Key::LastReportSaveDir, "lastReportSaveDir", textFallback("")},
};

// Proves that row() may use a key's number as an index: a row out of place, or one left out in the
// middle, stops the build.
constexpr bool tableFollowsTheEnumeration()
{
    for (std::size_t i = 0; i < std::size(keyTable); ++i) {
        if (static_cast<std::size_t>(keyTable[i].key) != i)
            return false;
    }
    // The loop alone would accept a table whose last rows are absent, so the length is compared
    // too. This names the last enumerator: a key added after LastReportSaveDir has to take its
    // place here.
    return static_cast<std::size_t>(Key::LastReportSaveDir) + 1 == std::size(keyTable);
}
static_assert(tableFollowsTheEnumeration(), "every key has one row, in the order of Defaults::Key");

// Indexes without a range check, so the key must be a real enumerator and not a number cast to
// one.
constexpr const KeyRow &row(Key key)
{
    return keyTable[static_cast<std::size_t>(key)];
}

// A key is a family if its stored name has a place for an argument; no separate mark is kept.
// Looking at c[1] stays within the text, because at the last character it is the terminating zero.
constexpr bool isFamily(Key key)
{
    for (const char *c = row(key).name; *c; ++c) {
        if (c[0] == '%' && c[1] == '1')
            return true;
    }
    return false;
}

template <Key K, typename T>
constexpr bool holds()
{
    return std::holds_alternative<T>(row(K).fallback);
}

// Accepts a real bool, as setFlag() leaves in memory, or exactly "true" or "false" in lower case.
// Anything else, such as "1", "TRUE" or no value at all (an empty text here), gives the fallback.
bool readFlag(const QVariant &v, bool fallback)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // The INI file gives every value back as text.
    const QString s = v.toString();
    if (s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("false"))
        return false;
    return fallback;
}

qint64 readInteger(const QVariant &v, qint64 fallback)
{
    if (!v.isValid())
        return fallback;
    bool ok = false;
    // Goes through text so that a number set in this run and one read from the file are treated
    // alike. "12" gives 12, while "12.5", "true" or a number too large for 64 bits gives the
    // fallback; converting the variant directly would turn a stored true into 1.
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? n : fallback;
}

// Only a missing value gives the fallback; a stored empty text is returned as it is.
QString readText(const QVariant &v, const QString &fallback)
{
    return v.isValid() ? v.toString() : fallback;
}

} // namespace

Defaults::Defaults()
    : Defaults(standardFile())
{
}

// The map is read from the writer's file name, so m_writer must stay declared before m_values in
// the class: members are initialised in the order of declaration.
Defaults::Defaults(const QString &path)
    : m_writer(std::make_shared<SettingsWriter>(path))
    , m_values(SettingsWriter::read(m_writer->fileName()))
{
    // An object first made on a worker thread is moved to the application's thread, so that it
    // doesn't belong to a thread that may end before it. With no application object yet, it stays
    // with the thread that made it.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

QString Defaults::standardFile()
{
    // The same file QSettings("Corvantis", "Corvantis") uses on Linux, named explicitly so the
    // location follows XDG_CONFIG_HOME even after Qt has cached its own settings paths.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Corvantis/Corvantis.conf");
}

// For ProxyPreset and "2" this gives "proxyPreset2"; for a key that is not a family the argument
// is ignored.
QString Defaults::storedName(Key key, const QString &argument)
{
    const QString name = QString::fromLatin1(row(key).name);
    // arg() is kept to families because Qt prints a warning when the text has no place marker.
    return isFamily(key) ? name.arg(argument) : name;
}

// The mutex is held throughout, so reads and writes on other threads wait until the new file is
// loaded. changed() is not emitted, so listeners have to read their values again by themselves.
void Defaults::useFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // The old file gets every change made to it before the new one is read (which may be the
    // same file).
    m_writer->sync();
    // Lets go of the old writer before the next is made, so that two don't serve the same file at
    // once, unless a sync() on another thread still holds the old one.
    m_writer.reset();
    m_writer = std::make_shared<SettingsWriter>(path);
    m_values = SettingsWriter::read(path);
}

QString Defaults::fileName() const
{
    // Needed even for this read, as useFile() may be replacing the writer on another thread.
    QMutexLocker lock(&m_mutex);
    return m_writer->fileName();
}

// Gives an invalid QVariant when nothing is stored, which the read helpers above take as absence.
// The name is built before locking, since it depends on constants alone.
QVariant Defaults::value(Key key, const QString &argument) const
{
    const QString name = storedName(key, argument);
    QMutexLocker lock(&m_mutex);
    return m_values.value(name);
}

// Tells whether something is stored, not whether it is usable: a flag stored as "maybe" is
// contained, yet reads as its fallback.
bool Defaults::contains(Key key, const QString &argument) const
{
    const QString name = storedName(key, argument);
    QMutexLocker lock(&m_mutex);
    return m_values.contains(name);
}

void Defaults::setValue(Key key, const QVariant &value, const QString &argument)
{
    const QString name = storedName(key, argument);
    {
        // Under the one lock, so that the memory and the file agree on the last of two changes
        // made at once on different threads.
        QMutexLocker lock(&m_mutex);
        m_values.insert(name, value);
        m_writer->set(name, value);
    }
    // Emitted after the lock's scope ends: a listener called directly may read a preference, and
    // the mutex is not recursive, so it would deadlock. No comparison with the old value is made,
    // so setting the same value again is announced too.
    Q_EMIT changed(key, argument);
}

// Skips the compile-time type check of the typed setters but is otherwise the same write, signal
// included.
void Defaults::setStoredValue(Key key, const QVariant &raw, const QString &argument)
{
    setValue(key, raw, argument);
}

void Defaults::remove(Key key, const QString &argument)
{
    const QString name = storedName(key, argument);
    {
        QMutexLocker lock(&m_mutex);
        // As QSettings removes it: the key and every key below it.
        const QString below = name + u'/';
        // erase() returns the next entry, so the iterator is advanced exactly once either way.
        // Removing "a" takes "a" and "a/b" but leaves "ab".
        for (auto it = m_values.begin(); it != m_values.end();)
            it = (it.key() == name || it.key().startsWith(below)) ? m_values.erase(it) : std::next(it);
        m_writer->remove(name);
    }
    Q_EMIT changed(key, argument);
}

void Defaults::sync()
{
    // Waits without the lock: reads and writes on other threads go on meanwhile.
    std::shared_ptr<SettingsWriter> writer;
    {
        QMutexLocker lock(&m_mutex);
        // The copy keeps this writer alive if useFile() replaces it during the wait; the call then
        // still finishes with the file it began with.
        writer = m_writer;
    }
    writer->sync();
}

// K is a template argument, not a parameter, so that the check can run during compilation;
// std::get would otherwise throw for a key of another type.
template <Key K>
bool Defaults::flag(const QString &argument) const
{
    static_assert(holds<K, bool>(), "not a flag");
    return readFlag(value(K, argument), std::get<bool>(row(K).fallback));
}

template <Key K>
void Defaults::setFlag(bool on, const QString &argument)
{
    static_assert(holds<K, bool>(), "not a flag");
    setValue(K, on, argument);
}

// Families are refused because no argument can be passed here, and the "%1" would be filled with
// an empty text.
template <Key K>
qint64 Defaults::integer() const
{
    static_assert(holds<K, qint64>() && !isFamily(K), "not an integer");
    return readInteger(value(K, {}), std::get<qint64>(row(K).fallback));
}

template <Key K>
void Defaults::setInteger(qint64 n)
{
    static_assert(holds<K, qint64>() && !isFamily(K), "not an integer");
    setValue(K, n, {});
}

template <Key K>
QString Defaults::text(const QString &argument) const
{
    static_assert(holds<K, const char *>(), "not a text");
    return readText(value(K, argument), QString::fromLatin1(std::get<const char *>(row(K).fallback)));
}

template <Key K>
void Defaults::setText(const QString &s, const QString &argument)
{
    static_assert(holds<K, const char *>(), "not a text");
    setValue(K, s, argument);
}

// The table's fallback is never used, so the caller can tell an empty stored text from none.
template <Key K>
std::optional<QString> Defaults::storedText(const QString &argument) const
{
    static_assert(holds<K, const char *>(), "not a text");
    const QVariant v = value(K, argument);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

// Library
QString Defaults::downloadFolderPath() const { return text<Key::DownloadFolderPath>(); }
void Defaults::setDownloadFolderPath(const QString &v) { setText<Key::DownloadFolderPath>(v); }
QString Defaults::recentLibraryFolders() const { return text<Key::RecentLibraryFolders>(); }
void Defaults::setRecentLibraryFolders(const QString &v) { setText<Key::RecentLibraryFolders>(v); }
QString Defaults::reconcileLibraryLocationMode() const { return text<Key::ReconcileLibraryLocationMode>(); }
void Defaults::setReconcileLibraryLocationMode(const QString &v) { setText<Key::ReconcileLibraryLocationMode>(v); }
QString Defaults::dismissedOrphanKeys() const { return text<Key::DismissedOrphanKeys>(); }
void Defaults::setDismissedOrphanKeys(const QString &v) { setText<Key::DismissedOrphanKeys>(v); }
bool Defaults::metadataTaggingComplete() const { return flag<Key::MetadataTaggingComplete>(); }
void Defaults::setMetadataTaggingComplete(bool v) { setFlag<Key::MetadataTaggingComplete>(v); }

// Notices
bool Defaults::notificationShowTitle() const { return flag<Key::NotificationShowTitle>(); }
void Defaults::setNotificationShowTitle(bool v) { setFlag<Key::NotificationShowTitle>(v); }

// Guided tour
qint64 Defaults::onboardingStep() const { return integer<Key::OnboardingStep>(); }
void Defaults::setOnboardingStep(qint64 v) { setInteger<Key::OnboardingStep>(v); }
qint64 Defaults::onboardingMainStep() const { return integer<Key::OnboardingMainStep>(); }
void Defaults::setOnboardingMainStep(qint64 v) { setInteger<Key::OnboardingMainStep>(v); }
qint64 Defaults::onboardingReportStep() const { return integer<Key::OnboardingReportStep>(); }
void Defaults::setOnboardingReportStep(qint64 v) { setInteger<Key::OnboardingReportStep>(v); }
bool Defaults::onboardingBookmarkletFlash() const { return flag<Key::OnboardingBookmarkletFlash>(); }
void Defaults::setOnboardingBookmarkletFlash(bool v) { setFlag<Key::OnboardingBookmarkletFlash>(v); }
bool Defaults::tourSkipHintVisible() const { return flag<Key::TourSkipHintVisible>(); }
void Defaults::setTourSkipHintVisible(bool v) { setFlag<Key::TourSkipHintVisible>(v); }

// Proxies
QString Defaults::proxyPresetDefault(int n)
{
    // Preset 2 takes entry 1, "video default"; 0 or 4 fails the range test and gives a null text.
    static const char *const builtIn[] = {"video low", "video default", "video high"};
    return (n >= 1 && n <= 3) ? QString::fromLatin1(builtIn[n - 1]) : QString();
}
QString Defaults::proxyPreset(int n) const
{
    static_assert(holds<Key::ProxyPreset, const char *>());
    // Doesn't use text(), since the table has one fallback for the whole family while each preset
    // needs its own.
    return readText(value(Key::ProxyPreset, QString::number(n)), proxyPresetDefault(n));
}
void Defaults::setProxyPreset(int n, const QString &v) { setText<Key::ProxyPreset>(v, QString::number(n)); }

// Attribution templates
std::optional<QString> Defaults::attributionFormat(const QString &type) const
{
    return storedText<Key::AttributionFormat>(type);
}
// A null text is stored as an empty one, so that it reads back as stored rather than as absent.
void Defaults::setAttributionFormat(const QString &type, const QString &v)
{
    setText<Key::AttributionFormat>(v.isNull() ? QString(QLatin1String("")) : v, type);
}
QString Defaults::attributionPreviewMode() const { return text<Key::AttributionPreviewMode>(); }
void Defaults::setAttributionPreviewMode(const QString &v) { setText<Key::AttributionPreviewMode>(v); }

// Counters
qint64 Defaults::reportsAnalyzed() const { return integer<Key::ReportsAnalyzed>(); }
// Stores a total rather than adding to it. A caller that counts up reads and writes under two
// separate locks, so another thread's change can fall between them.
void Defaults::setReportsAnalyzed(qint64 v) { setInteger<Key::ReportsAnalyzed>(v); }
qint64 Defaults::appLaunchCount() const { return integer<Key::AppLaunchCount>(); }
void Defaults::setAppLaunchCount(qint64 v) { setInteger<Key::AppLaunchCount>(v); }
bool Defaults::autoUpdateReminderDismissedOnLaunch(qint64 n) const
{
    // Each launch number has an entry of its own: 12 is looked up as
    // "autoUpdateReminderDismissedOnLaunch_12", and a number never stored reads false.
    return flag<Key::AutoUpdateReminderDismissedOnLaunch>(QString::number(n));
}
void Defaults::setAutoUpdateReminderDismissedOnLaunch(qint64 n, bool v)
{
    setFlag<Key::AutoUpdateReminderDismissedOnLaunch>(v, QString::number(n));
}

// Help hand-over
bool Defaults::helpOpenedFromError() const { return flag<Key::HelpOpenedFromError>(); }
void Defaults::setHelpOpenedFromError(bool v) { setFlag<Key::HelpOpenedFromError>(v); }
QString Defaults::helpScrollAnchor() const { return text<Key::HelpScrollAnchor>(); }
void Defaults::setHelpScrollAnchor(const QString &v) { setText<Key::HelpScrollAnchor>(v); }

// Windows
qint64 Defaults::settingsSelectedTab() const { return integer<Key::SettingsSelectedTab>(); }
void Defaults::setSettingsSelectedTab(qint64 v) { setInteger<Key::SettingsSelectedTab>(v); }
bool Defaults::originalFootageShowMoreByDefault() const { return flag<Key::OriginalFootageShowMoreByDefault>(); }
void Defaults::setOriginalFootageShowMoreByDefault(bool v) { setFlag<Key::OriginalFootageShowMoreByDefault>(v); }
bool Defaults::showCleanExportInMenu() const { return flag<Key::ShowCleanExportInMenu>(); }
void Defaults::setShowCleanExportInMenu(bool v) { setFlag<Key::ShowCleanExportInMenu>(v); }
// Reads true until something is stored, unlike the other flags of this group.
bool Defaults::autoYouTubeLookupEnabled() const { return flag<Key::AutoYouTubeLookupEnabled>(); }
void Defaults::setAutoYouTubeLookupEnabled(bool v) { setFlag<Key::AutoYouTubeLookupEnabled>(v); }
bool Defaults::autoYouTubeLookupAsked() const { return flag<Key::AutoYouTubeLookupAsked>(); }
void Defaults::setAutoYouTubeLookupAsked(bool v) { setFlag<Key::AutoYouTubeLookupAsked>(v); }

// Diagnostics
bool Defaults::diagnosticsIncludeExtraDetails() const { return flag<Key::DiagnosticsIncludeExtraDetails>(); }
void Defaults::setDiagnosticsIncludeExtraDetails(bool v) { setFlag<Key::DiagnosticsIncludeExtraDetails>(v); }

// Tools
QString Defaults::cachedToolVersion(const QString &tool) const { return text<Key::CachedToolVersion>(tool); }
// setText() takes the value first and the family's argument second, the reverse of this signature.
// Both are QString, so the compiler would not notice a swap.
void Defaults::setCachedToolVersion(const QString &tool, const QString &v) { setText<Key::CachedToolVersion>(v, tool); }

// One-time library migrations
bool Defaults::defaultLibraryMigrated() const { return flag<Key::DefaultLibraryMigrated>(); }
// Returns once the flag is in memory and handed to the writer; a caller that needs it on disk
// before going on must call sync().
void Defaults::setDefaultLibraryMigrated(bool v) { setFlag<Key::DefaultLibraryMigrated>(v); }
bool Defaults::rootToLibraryMigrated() const { return flag<Key::RootToLibraryMigrated>(); }
void Defaults::setRootToLibraryMigrated(bool v) { setFlag<Key::RootToLibraryMigrated>(v); }
bool Defaults::fileNamesMigrated() const { return flag<Key::FileNamesMigrated>(); }
void Defaults::setFileNamesMigrated(bool v) { setFlag<Key::FileNamesMigrated>(v); }

// The application updater
bool Defaults::automaticallyChecksForUpdates() const { return flag<Key::AutomaticallyChecksForUpdates>(); }
void Defaults::setAutomaticallyChecksForUpdates(bool v) { setFlag<Key::AutomaticallyChecksForUpdates>(v); }

// Source report
std::optional<QString> Defaults::lastReportSaveDir() const { return storedText<Key::LastReportSaveDir>(); }
// Once any text is set, even an empty one, lastReportSaveDir() returns a value; remove() is what
// brings back the state of none.
void Defaults::setLastReportSaveDir(const QString &v) { setText<Key::LastReportSaveDir>(v); }
