#include "core/tools/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLibrary>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <fcntl.h>

#include <optional>
#include <type_traits>

namespace {

// Large enough that the per-read overhead disappears against the hashing, small enough to stay
// in the caches of the machine.
constexpr qint64 kBlockSize = qint64(1) << 20;

// OpenSSL's libcrypto hashes with the CPU's SHA instructions, several times faster than Qt's
// portable code (bench/FileDigestBench.cpp), but loading and relocating it at every start costs
// more than a megabyte and a hundred page faults before the first window, for a routine no window
// needs then. It is opened on the first digest instead; where it cannot be, Qt's SHA-256 gives the
// same digests, only slower.
struct Crypto
{
    decltype(&OPENSSL_init_crypto) init = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) digestInit = nullptr;
    decltype(&EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&EVP_DigestFinal_ex) digestFinal = nullptr;

    bool usable() const
    {
        return init && newContext && freeContext && sha256 && digestInit && digestUpdate && digestFinal;
    }
};

// libcrypto as loaded once for the process.
class CryptoLibrary
{
public:
    CryptoLibrary()
        : m_library(QStringLiteral("crypto"), OPENSSL_SHLIB_VERSION) // the headers' major version
    {
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!m_library.load())
            return;
        const auto bind = [this](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(m_library.resolve(name));
        };
        bind(m_functions.init, "OPENSSL_init_crypto");
        bind(m_functions.newContext, "EVP_MD_CTX_new");
        bind(m_functions.freeContext, "EVP_MD_CTX_free");
        bind(m_functions.sha256, "EVP_sha256");
        bind(m_functions.digestInit, "EVP_DigestInit_ex");
        bind(m_functions.digestUpdate, "EVP_DigestUpdate");
        bind(m_functions.digestFinal, "EVP_DigestFinal_ex");
        // Digests run on pool threads that can outlive main(): OpenSSL's own exit handler would
        // free their thread state once, and the thread's end would free it again. The process's
        // end frees OpenSSL's memory anyway.
        m_usable = m_functions.usable() && m_functions.init(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    }

    // Null when libcrypto or one of its functions is missing.
    const Crypto *functions() const { return m_usable ? &m_functions : nullptr; }

private:
    QLibrary m_library;
    Crypto m_functions;
    bool m_usable = false;
};

// Any thread; loaded on the first call. Never destroyed nor unloaded: digests run on pool threads
// that may outlive main().
const Crypto *crypto()
{
    static const CryptoLibrary *const library = new CryptoLibrary;
    return library->functions();
}

// One SHA-256 in progress, through libcrypto when it is there.
class Sha256
{
public:
    Sha256()
        : m_crypto(crypto())
    {
        if (!m_crypto) {
            m_portable.emplace(QCryptographicHash::Sha256);
            return;
        }
        m_context = m_crypto->newContext();
        m_ok = m_context && m_crypto->digestInit(m_context, m_crypto->sha256(), nullptr) == 1;
    }
    ~Sha256()
    {
        if (m_context)
            m_crypto->freeContext(m_context);
    }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 size)
    {
        if (m_portable)
            m_portable->addData(QByteArrayView(data, size));
        else if (m_ok)
            m_ok = m_crypto->digestUpdate(m_context, data, size_t(size)) == 1;
    }

    // 64 lower-case hex digits; empty when libcrypto failed on the way.
    QString hex()
    {
        if (m_portable)
            return QString::fromLatin1(m_portable->result().toHex());
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || m_crypto->digestFinal(m_context, digest, &length) != 1)
            return {};
        return QString::fromLatin1(
            QByteArray::fromRawData(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex());
    }

private:
    const Crypto *m_crypto;
    EVP_MD_CTX *m_context = nullptr;
    bool m_ok = false;
    std::optional<QCryptographicHash> m_portable;
};

} // namespace

namespace FileDigest {

QString sha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha256 digest;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockSize);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        digest.add(block.constData(), got);
    }
    return digest.hex();
}

QString sha256Hex(const QByteArray &data)
{
    Sha256 digest;
    digest.add(data.constData(), data.size());
    return digest.hex();
}

} // namespace FileDigest
