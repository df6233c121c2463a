#include "core/media/LibraryScanMatch.h"

#include "core/base/ListedName.h"
#include "core/base/Utf8Text.h"
#include "core/media/LibraryScan.h"
#include "core/media/MediaExtensions.h"

#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// File names carry shortened forms of long ids: an id this long counts when it begins exactly one
// logged id.
constexpr qsizetype kShortestPrefix = 8;
constexpr qsizetype kLongestPrefix = 10;

bool isShortId(qsizetype size)
{
    return size >= kShortestPrefix && size <= kLongestPrefix;
}

// Names are read, hashed and compared eight bytes at a time.
quint64 load(const char *bytes, qsizetype size)
{
    quint64 word = 0;
    std::memcpy(&word, bytes, size_t(std::min<qsizetype>(size, 8)));
    return word;
}

bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The key a name is matched under: its lower case, as UTF-8 (valid). Most names are lowered in
// place of being decoded; `buffer` holds a key that differs from `utf8`.
QByteArrayView lowerKey(QByteArrayView utf8, std::string &buffer)
{
    if (!Utf8Text::isAscii(utf8)) {
        if (!Utf8Text::lowerCommon(utf8, buffer)) {
            const QByteArray lowered = QString::fromUtf8(utf8).toLower().toUtf8();
            buffer.assign(lowered.constData(), size_t(lowered.size()));
        }
    } else if (std::any_of(utf8.begin(), utf8.end(), isAsciiUpper)) {
        buffer.assign(utf8.data(), size_t(utf8.size()));
        for (char &c : buffer) {
            if (isAsciiUpper(c))
                c = char(c - 'A' + 'a');
        }
    } else {
        return utf8;
    }
    return QByteArrayView(buffer.data(), qsizetype(buffer.size()));
}

// Names are hashed and compared with their ASCII letters folded to lower case, which makes a name
// that is ASCII its own key.
quint64 foldAscii(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101;
    const quint64 low = word & (0x7f * ones);
    const quint64 fromA = low + (0x80 - 'A') * ones; // top bit: at least 'A'
    const quint64 pastZ = low + (0x7f - 'Z') * ones; // top bit: past 'Z'
    const quint64 upper = fromA & ~pastZ & ~word & (0x80 * ones);
    return word | (upper >> 2);
}

quint64 mix(quint64 hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    return hash ^ (hash >> 33);
}

// Seeded for the process: names and ids are told apart by their hashes alone, which names chosen
// to collide would have to be chosen for this run.
template <bool fold>
quint64 hashOf(QByteArrayView bytes)
{
    static const quint64 seed = mix(quint64(QHashSeed::globalSeed()) ^ 0x243f6a8885a308d3ULL);
    quint64 hash = seed ^ (quint64(bytes.size()) * 0x9e3779b97f4a7c15ULL);
    for (qsizetype at = 0; at < bytes.size(); at += 8) {
        const quint64 word = load(bytes.data() + at, bytes.size() - at);
        hash = (hash ^ (fold ? foldAscii(word) : word)) * 0x9e3779b97f4a7c15ULL;
        hash ^= hash >> 29;
    }
    return mix(hash);
}

// The scan's media extensions as bytes, for names that need no decoding (valid UTF-8).
bool isMediaExtension(QByteArrayView name, std::string &buffer)
{
    static const QSet<QByteArray> extensions = [] {
        QSet<QByteArray> bytes;
        for (const QString &extension : LibraryScan::mediaExtensions())
            bytes.insert(extension.toUtf8());
        return bytes;
    }();
    const qsizetype dot = name.lastIndexOf('.');
    // A name whose only dot starts it is a hidden file without an extension.
    if (dot <= 0)
        return false;
    const QByteArrayView extension = lowerKey(name.sliced(dot + 1), buffer);
    return extensions.contains(QByteArray::fromRawData(extension.data(), extension.size()));
}

// What the scan takes of a regular file's listed name with a media extension; none for any other.
struct ListedMedia
{
    quint64 name = 0;
    QByteArray utf8; // the name as UTF-8, where it is not ASCII
    qsizetype idBegin = 0;
    qsizetype idSize = 0; // 0: no id
    // The id's bytes, in `utf8` or else in the name as listed.
    QByteArrayView id(QByteArrayView listed) const
    {
        return idSize == 0 ? QByteArrayView() : (utf8.isEmpty() ? listed : QByteArrayView(utf8)).sliced(idBegin, idSize);
    }
};

std::optional<ListedMedia> listedMedia(QByteArrayView listed, std::string &buffer)
{
    ListedMedia media;
    QByteArrayView utf8 = listed;
    if (Utf8Text::isAscii(listed)) {
        if (!isMediaExtension(listed, buffer))
            return std::nullopt;
        media.name = hashOf<true>(listed);
    } else if (ListedName::isOwnUtf8(listed)) {
        // Read as the bytes stand, which decode to the same text: decoding each name to text and
        // back took the scan after each download two fifths of its time in a large folder.
        if (!isMediaExtension(listed, buffer))
            return std::nullopt;
        media.utf8 = listed.toByteArray();
        utf8 = media.utf8;
        media.name = hashOf<true>(lowerKey(listed, buffer));
    } else {
        // Decoded as any other file name is, with whatever that makes of bytes that are not UTF-8.
        const QString name = QFile::decodeName(listed.toByteArray());
        if (!LibraryScan::mediaExtensions().contains(MediaExtensions::lowerExtension(name)))
            return std::nullopt;
        media.utf8 = name.toUtf8();
        utf8 = media.utf8;
        media.name = hashOf<true>(name.toLower().toUtf8());
    }
    // The id's characters are all ASCII, so it is found in the UTF-8 name where the text of the
    // name would show it.
    if (const std::optional<QByteArrayView> id = LibraryScan::videoId(utf8)) {
        media.idBegin = id->data() - utf8.data();
        media.idSize = id->size();
    }
    return media;
}

// Hands `use` each regular file's name that `dir` lists, hidden ones left out; `all` every name.
template <typename All, typename Use>
void forEachRegular(DIR *dir, All all, Use use)
{
    // The entry types come with the listing, so no file is looked at one by one (links, even to
    // media files, are not regular files).
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (name != QByteArrayView(".") && name != QByteArrayView(".."))
            all(name);
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status{};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(status.st_mode);
        }
        if (regular && !use(name))
            return;
    }
}

// Adds a listed name to `names` as the program's other listings name it.
void addListedName(FolderNames &names, QByteArrayView name)
{
    ListedName::take(
        name, [&names](QByteArrayView ascii) { names.addAscii(ascii); },
        [&names](const QString &text) { names.add(text); });
}

// The text of a listed media file's name, and of its video id.
QString nameOf(const ListedMedia &media, QByteArrayView listed)
{
    return media.utf8.isEmpty() ? QString::fromLatin1(listed) : QString::fromUtf8(media.utf8);
}

std::optional<QString> videoIdOf(const ListedMedia &media, QByteArrayView listed)
{
    const QByteArrayView id = media.id(listed);
    return id.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromLatin1(id));
}

} // namespace

std::optional<FolderNames> LibraryScanMatch::forEachMediaFile(const QString &folder, const MediaUse &use)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    FolderNames names;
    std::string buffer;
    forEachRegular(
        dir, [&names](QByteArrayView name) { addListedName(names, name); },
        [&](QByteArrayView listed) {
            const std::optional<ListedMedia> media = listedMedia(listed, buffer);
            return !media || use(nameOf(*media, listed), videoIdOf(*media, listed));
        });
    ::closedir(dir);
    return names;
}

std::optional<LibraryScanMatch> LibraryScanMatch::list(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    LibraryScanMatch match;
    match.m_folder = folder;
    // Grown step by step, the files would be copied into fresh memory again and again; room that
    // is reserved but never written costs nothing. The folder's own size is about that of its
    // names where it says anything.
    if (struct stat status{}; ::fstat(::dirfd(dir), &status) == 0 && status.st_size > 0)
        match.m_files.reserve(size_t(std::min<qsizetype>(status.st_size, 64 << 20) / 32));
    forEachRegular(
        dir,
        [&match](QByteArrayView name) { addListedName(match.m_listed, name); },
        [&match](QByteArrayView name) {
            if (const std::optional<ListedMedia> media = listedMedia(name, match.m_buffer)) {
                const Key key = keyOf(media->name, media->id(name));
                match.m_files.push_back({.name = key.name, .id = key.id, .idSize = key.idSize});
            }
            return true;
        });
    ::closedir(dir);
    match.index();
    return match;
}

LibraryScanMatch::Key LibraryScanMatch::keyOf(quint64 name, QByteArrayView id)
{
    Key key{.name = name};
    if (!id.isEmpty()) {
        key.id = hashOf<false>(id);
        key.idSize = quint8(id.size());
    }
    return key;
}

// Made once the names are all listed, for as many as there are: the folder's size only guesses.
void LibraryScanMatch::index()
{
    qsizetype withIds = 0;
    for (const File &file : m_files)
        withIds += file.idSize > 0;
    m_names = LibraryScanTable(size());
    m_ids = LibraryScanTable(withIds);
    for (quint32 index = 0; index < m_files.size(); ++index) {
        const File &file = m_files[index];
        m_names.insert(file.name, index, [&](quint32 other) { return m_files[other].name == file.name; });
        if (file.idSize == 0)
            continue;
        const quint32 standing = m_ids.insert(file.id, index, [&](quint32 other) { return m_files[other].id == file.id; });
        if (standing == index && isShortId(file.idSize))
            m_shortIdSizes |= 1u << file.idSize;
    }
}

std::optional<quint32> LibraryScanMatch::fileForName(quint64 hash) const
{
    return m_names.find(hash, [&](quint32 file) { return m_files[file].name == hash; });
}

std::optional<quint32> LibraryScanMatch::fileForId(quint64 hash) const
{
    return m_ids.find(hash, [&](quint32 file) { return m_files[file].id == hash; });
}

void LibraryScanMatch::add(const LoggedIndex::Fields &fields)
{
    for (const QByteArrayView name : fields.filenames) {
        // An ASCII name is looked for as it stands; the others by the key their text lowers to,
        // which may be ASCII too.
        const QByteArrayView key = Utf8Text::isAscii(name) ? name : lowerKey(name, m_buffer);
        if (const std::optional<quint32> file = fileForName(hashOf<true>(key)))
            m_files[*file].nameLogged = true;
    }
    for (const QByteArrayView id : fields.videoIds) {
        if (const std::optional<quint32> file = fileForId(hashOf<false>(id)))
            m_files[*file].idLogged = true;
        for (qsizetype length = kShortestPrefix; length <= std::min(kLongestPrefix, id.size()); ++length) {
            if (!(m_shortIdSizes & (1u << length)))
                continue;
            const std::optional<quint32> file = fileForId(hashOf<false>(id.first(length)));
            if (!file || m_files[*file].idSize != length)
                continue;
            File &standing = m_files[*file];
            const QByteArrayView rest = id.sliced(length);
            if (!standing.idBegun) {
                standing.idBegun = true;
                if (!rest.isEmpty()) {
                    m_longerFirsts.insert(*file, {m_beginnings.size(), rest.size()});
                    m_beginnings.append(rest);
                }
            } else if (!standing.beginsSeveral) {
                const Span first = m_longerFirsts.value(*file);
                standing.beginsSeveral = QByteArrayView(m_beginnings.constData() + first.begin, first.size) != rest;
            }
        }
    }
}

std::optional<bool> LibraryScanMatch::logged(const Key &key) const
{
    const std::optional<quint32> named = fileForName(key.name);
    if (!named)
        return std::nullopt;
    if (m_files[*named].nameLogged)
        return true;
    if (key.idSize == 0)
        return false;
    const std::optional<quint32> standing = fileForId(key.id);
    if (!standing)
        return false;
    const File &file = m_files[*standing];
    if (file.idLogged)
        return true;
    return isShortId(key.idSize) && file.idBegun && !file.beginsSeveral;
}

bool LibraryScanMatch::forEachFile(const FileUse &use) const
{
    DIR *dir = ::opendir(QFile::encodeName(m_folder).constData());
    if (!dir)
        return false;
    std::string buffer;
    forEachRegular(
        dir, [](QByteArrayView) {},
        [&](QByteArrayView listed) {
            const std::optional<ListedMedia> media = listedMedia(listed, buffer);
            if (!media)
                return true;
            const std::optional<bool> logged = this->logged(keyOf(media->name, media->id(listed)));
            if (!logged)
                return true;
            return use(nameOf(*media, listed), videoIdOf(*media, listed), *logged);
        });
    ::closedir(dir);
    return true;
}
