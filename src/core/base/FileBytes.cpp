/*
 * Copies the rest of one open file into another, trying the kernel's own copy first and changing
 * over to a read and write loop for good once that is not supported.
 */
#include "core/base/FileBytes.h"

#include <QByteArray>

#include <cerrno>

#include <unistd.h>

namespace FileBytes {

int copyToEnd(int in, int out)
{
    bool inKernel = true;
    for (;;) {
        if (inKernel) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return errno;
            // Both ways move the descriptors' own offsets, so the loop below carries on exactly
            // where the kernel stopped.
            inKernel = false; // this pair of file systems cannot: plain reads and writes instead
        }
        static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may take fewer bytes than asked, so the remainder is offered again until the
        // whole block is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : ENOSPC;
            done += w;
        }
    }
}

} // namespace FileBytes
