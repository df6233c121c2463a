#include "core/tools/FileDigest.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <fcntl.h>

#include <memory>

namespace {

// Large enough that the per-read overhead disappears against the hashing, small enough to stay
// in the caches of the machine.
constexpr qint64 kBlockSize = qint64(1) << 20;

struct ContextDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

QString hexOf(const unsigned char *digest, unsigned int length)
{
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex());
}

Context newSha256()
{
    // Digests run on pool threads that can outlive main(): OpenSSL's own exit handler would free
    // their thread state once, and the thread's end would free it again. The process's end frees
    // OpenSSL's memory anyway.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    Q_UNUSED(initialised);
    Context context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        context.reset();
    return context;
}

QString finish(EVP_MD_CTX *context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return {};
    return hexOf(digest, length);
}

} // namespace

namespace FileDigest {

QString sha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Context context = newSha256();
    if (!context)
        return {};
    QByteArray block(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockSize);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.constData(), size_t(got)) != 1)
            return {};
    }
    return finish(context.get());
}

QString sha256Hex(const QByteArray &data)
{
    Context context = newSha256();
    if (!context || EVP_DigestUpdate(context.get(), data.constData(), size_t(data.size())) != 1)
        return {};
    return finish(context.get());
}

} // namespace FileDigest
