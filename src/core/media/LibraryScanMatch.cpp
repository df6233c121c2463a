#include "core/media/LibraryScanMatch.h"

#include "core/media/LibraryScan.h"
#include "core/media/MediaExtensions.h"

#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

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

bool isAscii(QByteArrayView bytes)
{
    quint64 seen = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 8)
        seen |= load(bytes.data() + at, bytes.size() - at);
    return (seen & 0x8080808080808080ULL) == 0;
}

bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The key a name is matched under: its lower case, as UTF-8. ASCII is lowered in place of being
// decoded; `buffer` holds a key that differs from `utf8`.
QByteArrayView lowerKey(QByteArrayView utf8, std::string &buffer)
{
    if (!isAscii(utf8)) {
        const QByteArray lowered = QString::fromUtf8(utf8).toLower().toUtf8();
        buffer.assign(lowered.constData(), size_t(lowered.size()));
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

template <bool fold>
quint64 hashOf(QByteArrayView bytes)
{
    quint64 hash = quint64(bytes.size()) * 0x9e3779b97f4a7c15ULL;
    for (qsizetype at = 0; at < bytes.size(); at += 8) {
        const quint64 word = load(bytes.data() + at, bytes.size() - at);
        hash = (hash ^ (fold ? foldAscii(word) : word)) * 0x9e3779b97f4a7c15ULL;
        hash ^= hash >> 29;
    }
    return mix(hash);
}

bool equalFolded(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype at = 0; at < a.size(); at += 8) {
        if (foldAscii(load(a.data() + at, a.size() - at)) != foldAscii(load(b.data() + at, b.size() - at)))
            return false;
    }
    return true;
}

// The scan's media extensions as bytes, for names that need no decoding.
bool isMediaExtension(QByteArrayView asciiName, std::string &buffer)
{
    static const QSet<QByteArray> extensions = [] {
        QSet<QByteArray> bytes;
        for (const QString &extension : LibraryScan::mediaExtensions())
            bytes.insert(extension.toUtf8());
        return bytes;
    }();
    const qsizetype dot = asciiName.lastIndexOf('.');
    // A name whose only dot starts it is a hidden file without an extension.
    if (dot <= 0)
        return false;
    const QByteArrayView extension = lowerKey(asciiName.sliced(dot + 1), buffer);
    return extensions.contains(QByteArray::fromRawData(extension.data(), extension.size()));
}

} // namespace

std::optional<LibraryScanMatch> LibraryScanMatch::list(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    LibraryScanMatch match;
    // Grown step by step, the text would be copied into fresh memory again and again; room that
    // is reserved but never written costs nothing. The folder's own size is about that of its
    // names where it says anything.
    if (struct stat status{}; ::fstat(::dirfd(dir), &status) == 0 && status.st_size > 0) {
        const qsizetype size = std::min<qsizetype>(status.st_size, 64 << 20);
        match.m_text.reserve(size);
        match.m_files.reserve(size_t(size / 32));
    }
    // The entry types come with the listing, so no file is looked at one by one (links, even to
    // media files, are not regular files).
    bool listed = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (name != QByteArrayView(".") && name != QByteArrayView("..")) {
            if (isAscii(name)) {
                match.m_listed.addAscii(name);
            } else {
                // As the program's other listings name it: Qt's leaves out a name that does not
                // decode and encode back to its bytes.
                const QByteArray bytes = name.toByteArray();
                const QString decoded = QFile::decodeName(bytes);
                if (QFile::encodeName(decoded) == bytes)
                    match.m_listed.add(decoded);
            }
        }
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status{};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(status.st_mode);
        }
        if (regular && !match.append(name)) {
            listed = false;
            break;
        }
    }
    ::closedir(dir);
    if (!listed) {
        qWarning("The library folder holds more names than a scan can hold: %s", qPrintable(folder));
        return std::nullopt;
    }
    match.index();
    return match;
}

// False when the names outgrow the offsets a file's record holds.
bool LibraryScanMatch::append(QByteArrayView listed)
{
    const bool ascii = isAscii(listed);
    QByteArray decoded; // a name beyond ASCII, then its key where that differs
    qsizetype nameSize = listed.size();
    if (ascii) {
        if (!isMediaExtension(listed, m_buffer))
            return true;
    } else {
        // Decoded as any other file name is, with whatever that makes of bytes that are not UTF-8.
        const QString name = QFile::decodeName(listed.toByteArray());
        if (!LibraryScan::mediaExtensions().contains(MediaExtensions::lowerExtension(name)))
            return true;
        decoded = name.toUtf8();
        nameSize = decoded.size();
        // Most such names differ from their lower case in ASCII letters only, which the match
        // folds: only a name with other letters of its own case keeps a key of its own.
        const QByteArray key = name.toLower().toUtf8();
        if (!equalFolded(key, decoded))
            decoded += key;
    }
    const QByteArrayView kept = ascii ? listed : QByteArrayView(decoded);
    if (m_text.size() + kept.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    File file;
    file.name = quint32(m_text.size());
    file.nameSize = quint16(nameSize);
    file.keySize = quint16(kept.size() - nameSize);
    m_text.append(kept);
    // The id's characters are all ASCII, so it is found in the UTF-8 name where the text of the
    // name would show it.
    if (const std::optional<QByteArrayView> id = LibraryScan::videoId(nameOf(file))) {
        file.idBegin = quint16(id->data() - nameOf(file).data());
        file.idSize = quint8(id->size());
    }
    m_files.push_back(file);
    return true;
}

QByteArrayView LibraryScanMatch::keyOf(const File &file) const
{
    return file.keySize ? text(file.name + file.nameSize, file.keySize) : nameOf(file);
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
        const QByteArrayView key = keyOf(file);
        m_names.insert(hashOf<true>(key), index, [&](quint32 other) { return equalFolded(keyOf(m_files[other]), key); });
        if (file.idSize == 0)
            continue;
        const QByteArrayView id = idOf(file);
        const quint32 standing =
            m_ids.insert(hashOf<false>(id), index, [&](quint32 other) { return idOf(m_files[other]) == id; });
        if (standing == index && isShortId(file.idSize))
            m_shortIdSizes |= 1u << file.idSize;
    }
}

std::optional<quint32> LibraryScanMatch::fileForKey(QByteArrayView key) const
{
    return m_names.find(hashOf<true>(key), [&](quint32 file) { return equalFolded(keyOf(m_files[file]), key); });
}

std::optional<quint32> LibraryScanMatch::fileForId(QByteArrayView id) const
{
    return m_ids.find(hashOf<false>(id), [&](quint32 file) { return idOf(m_files[file]) == id; });
}

QString LibraryScanMatch::name(qsizetype file) const
{
    return QString::fromUtf8(nameOf(m_files.at(size_t(file))));
}

std::optional<QString> LibraryScanMatch::videoId(qsizetype file) const
{
    const File &entry = m_files.at(size_t(file));
    if (entry.idSize == 0)
        return std::nullopt;
    return QString::fromUtf8(idOf(entry));
}

void LibraryScanMatch::add(const LoggedIndex::Fields &fields)
{
    for (const QByteArrayView name : fields.filenames) {
        // An ASCII name is looked for as it stands; the others by the key their text lowers to,
        // which may be ASCII too.
        const QByteArrayView key = isAscii(name) ? name : lowerKey(name, m_buffer);
        if (const std::optional<quint32> file = fileForKey(key))
            m_files[*file].nameLogged = true;
    }
    for (const QByteArrayView id : fields.videoIds) {
        if (const std::optional<quint32> file = fileForId(id))
            m_files[*file].idLogged = true;
        for (qsizetype length = kShortestPrefix; length <= std::min(kLongestPrefix, id.size()); ++length) {
            if (!(m_shortIdSizes & (1u << length)))
                continue;
            const std::optional<quint32> file = fileForId(id.first(length));
            if (!file)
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

bool LibraryScanMatch::logged(qsizetype file) const
{
    const File &entry = m_files.at(size_t(file));
    if (m_files[*fileForKey(keyOf(entry))].nameLogged)
        return true;
    if (entry.idSize == 0)
        return false;
    const quint32 standing = *fileForId(idOf(entry));
    if (m_files[standing].idLogged)
        return true;
    return isShortId(entry.idSize) && m_files[standing].idBegun && !m_files[standing].beginsSeveral;
}
