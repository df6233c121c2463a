/*
 * Adds up file sizes below a folder with direct POSIX directory calls. tally opens the root, then
 * works through a stack of pending subfolders; readFolder counts one folder's files and pushes its
 * subfolders onto that stack. Only a root that cannot be opened yields no result; later failures
 * just leave items out.
 */
#include "core/stats/DiskUsage.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Adds the regular files of one folder to `total` and its subfolders to `pending`.
void readFolder(DIR *dir, const std::string &path, DiskUsage::Tally &total, std::vector<std::string> &pending)
{
    const int fd = dirfd(dir);
    while (const dirent *item = readdir(dir)) {
        // Also "." and "..".
        if (item->d_name[0] == '.')
            continue;
        unsigned char type = item->d_type;
        struct stat info;
        bool haveInfo = false;
        // Regular files need the stat for their size, while a known folder or link skips it;
        // DT_UNKNOWN comes from file systems that do not report types.
        if (type == DT_UNKNOWN || type == DT_REG) {
            if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            haveInfo = true;
            // A link met here is neither kind and becomes DT_UNKNOWN, so it is ignored below.
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_REG && haveInfo) {
            ++total.files;
            total.bytes += info.st_size;
        } else if (type == DT_DIR)
            pending.push_back(path + '/' + item->d_name);
    }
}

} // namespace

namespace DiskUsage {

std::optional<qint64> totalBytes(const QString &folder)
{
    const std::optional<Tally> counted = tally(folder);
    return counted ? std::optional<qint64>(counted->bytes) : std::nullopt;
}

std::optional<Tally> tally(const QString &folder)
{
    const std::string root = QFile::encodeName(folder).toStdString();
    DIR *top = opendir(root.c_str());
    if (!top)
        return std::nullopt;
    Tally total;
    // Folders still to read, one open at a time however deep the tree goes.
    std::vector<std::string> pending;
    readFolder(top, root, total, pending);
    closedir(top);
    while (!pending.empty()) {
        // Taken out before reading, because readFolder pushes onto pending and could move its
        // elements.
        const std::string path = std::move(pending.back());
        pending.pop_back();
        // O_NOFOLLOW: a folder swapped for a link since it was listed is not entered.
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        DIR *dir = fdopendir(fd);
        // On success dir owns fd and closedir closes it; on failure fd must be closed here.
        if (!dir) {
            close(fd);
            continue;
        }
        readFolder(dir, path, total, pending);
        closedir(dir);
    }
    return total;
}

QString formatBytes(qint64 bytes)
{
    // Integer division drops the remainder: 1,999 bytes give "1 KB" and 999 bytes give "0 KB".
    if (bytes < 1000000)
        return QStringLiteral("%1 KB").arg(bytes / 1000);
    if (bytes <= 999999999)
        return QString::asprintf("%.1f MB", double(bytes) / 1e6);
    return QString::asprintf("%.1f GB", double(bytes) / 1e9);
}

QString measure(const QString &folder)
{
    const std::optional<qint64> total = totalBytes(folder);
    return total ? formatBytes(*total) : QStringLiteral("n/a");
}

} // namespace DiskUsage
