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

namespace {

// File names carry shortened forms of long ids: an id this long counts when it begins exactly one
// logged id.
constexpr qsizetype kShortestPrefix = 8;
constexpr qsizetype kLongestPrefix = 10;

bool isShortId(qsizetype size)
{
    return size >= kShortestPrefix && size <= kLongestPrefix;
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
        match.m_text.reserve(size * 2);
        match.m_files.reserve(size / 32);
    }
    // The entry types come with the listing, so no file is looked at one by one (links, even to
    // media files, are not regular files).
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status{};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(status.st_mode);
        }
        if (regular)
            match.append(QByteArrayView(entry->d_name, qsizetype(std::strlen(entry->d_name))));
    }
    ::closedir(dir);
    match.index();
    return match;
}

LibraryScanMatch::Span LibraryScanMatch::keep(QByteArrayView bytes)
{
    const Span span{m_text.size(), bytes.size()};
    m_text.append(bytes);
    return span;
}

void LibraryScanMatch::append(QByteArrayView listed)
{
    File file;
    if (isAscii(listed)) {
        if (!isMediaExtension(listed, m_buffer))
            return;
        file.name = keep(listed);
        const QByteArrayView key = lowerKey(listed, m_buffer);
        file.key = key.data() == listed.data() ? file.name : keep(key);
        if (const std::optional<QByteArrayView> id = LibraryScan::videoId(listed))
            file.id = {file.name.begin + (id->data() - listed.data()), id->size()};
    } else {
        // Decoded as any other file name is, with whatever that makes of bytes that are not UTF-8.
        const QString name = QFile::decodeName(listed.toByteArray());
        if (!LibraryScan::mediaExtensions().contains(MediaExtensions::lowerExtension(name)))
            return;
        file.name = keep(name.toUtf8());
        file.key = keep(name.toLower().toUtf8());
        if (const std::optional<QString> id = LibraryScan::videoId(name))
            file.id = keep(id->toUtf8());
    }
    m_files.append(file);
}

// Made once the text no longer grows, since the tables hold views of it.
void LibraryScanMatch::index()
{
    m_names.reserve(m_files.size());
    for (const File &file : std::as_const(m_files)) {
        m_names.insert(text(file.key), false);
        if (file.id.size >= 0) {
            m_ids.insert(text(file.id), {});
            m_shortIds = m_shortIds || isShortId(file.id.size);
        }
    }
}

QString LibraryScanMatch::name(qsizetype file) const
{
    return QString::fromUtf8(text(m_files.at(file).name));
}

std::optional<QString> LibraryScanMatch::videoId(qsizetype file) const
{
    const Span id = m_files.at(file).id;
    if (id.size < 0)
        return std::nullopt;
    return QString::fromUtf8(text(id));
}

void LibraryScanMatch::add(const LoggedIndex::Fields &fields)
{
    for (const QByteArrayView name : fields.filenames) {
        const auto it = m_names.find(lowerKey(name, m_buffer));
        if (it != m_names.end())
            *it = true;
    }
    for (const QByteArrayView id : fields.videoIds) {
        if (const auto it = m_ids.find(id); it != m_ids.end())
            it->exact = true;
        if (!m_shortIds)
            continue;
        for (qsizetype length = kShortestPrefix; length <= std::min(kLongestPrefix, id.size()); ++length) {
            const auto it = m_ids.find(id.first(length));
            if (it == m_ids.end())
                continue;
            if (!it->begun) {
                it->firstBeginning.assign(id.data(), size_t(id.size()));
                it->begun = true;
            } else if (QByteArrayView(it->firstBeginning.data(), qsizetype(it->firstBeginning.size())) != id) {
                it->several = true;
            }
        }
    }
}

bool LibraryScanMatch::logged(qsizetype file) const
{
    const File &entry = m_files.at(file);
    if (m_names.value(text(entry.key)))
        return true;
    if (entry.id.size < 0)
        return false;
    const auto state = m_ids.constFind(text(entry.id));
    return state->exact || (isShortId(entry.id.size) && state->begun && !state->several);
}
