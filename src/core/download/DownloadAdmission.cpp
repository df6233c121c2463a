#include "DownloadAdmission.h"

#include "records/DiagnosticsScrubber.h"
#include "tools/BinaryManager.h"

#include <QDir>
#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace DownloadAdmission {

namespace {

std::atomic<bool> g_localAllowed{false};

bool inIPv4Block(quint32 address, quint32 network, int prefixLength)
{
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return (address & mask) == network;
}

bool isLocalIPv4(quint32 a)
{
    return inIPv4Block(a, 0x00000000, 8)     // 0/8, "this network", 0.0.0.0 included
        || inIPv4Block(a, 0x7f000000, 8)     // 127/8 loopback
        || inIPv4Block(a, 0x0a000000, 8)     // 10/8
        || inIPv4Block(a, 0xac100000, 12)    // 172.16/12
        || inIPv4Block(a, 0xc0a80000, 16)    // 192.168/16
        || inIPv4Block(a, 0xa9fe0000, 16);   // 169.254/16 link-local
}

bool isLocalIPv6(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return isLocalIPv4(v4);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const bool allZeroButLast = std::all_of(bytes.c, bytes.c + 15, [](quint8 b) { return b == 0; });
    if (allZeroButLast && (bytes[15] == 0 || bytes[15] == 1)) // :: and ::1
        return true;
    return (bytes[0] & 0xfe) == 0xfc                            // fc00::/7 unique local
        || (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80)     // fe80::/10 link-local
        || (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0xc0);    // fec0::/10 site-local
}

std::optional<quint64> parseIPv4Part(const QString &part)
{
    if (part.isEmpty())
        return std::nullopt;
    int base = 10;
    QString digits = part;
    if (part.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = part.mid(2);
        if (digits.isEmpty()) // "0x" alone reads as 0, as inet_aton does
            return 0;
    } else if (part.size() > 1 && part.startsWith(QLatin1Char('0'))) {
        base = 8;
        digits = part.mid(1);
    }
    if (digits.size() > 16)
        return std::nullopt;
    // Digits only: toULongLong would also accept a sign or blanks.
    for (const QChar c : digits) {
        const bool ok = base == 16 ? c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c)
                                   : c >= QLatin1Char('0') && c < QLatin1Char('0' + base);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString normalisedHost(const QString &host)
{
    QString lowered = host.toLower();
    qsizetype begin = 0;
    qsizetype end = lowered.size();
    while (begin < end && lowered.at(begin) == QLatin1Char('.'))
        ++begin;
    while (end > begin && lowered.at(end - 1) == QLatin1Char('.'))
        --end;
    return lowered.mid(begin, end - begin);
}

std::optional<quint32> parseIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    QList<quint64> values;
    for (const QString &part : parts) {
        const auto value = parseIPv4Part(part);
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    quint32 address = 0;
    for (qsizetype i = 0; i + 1 < values.size(); ++i) {
        if (values[i] > 0xff)
            return std::nullopt;
        address |= quint32(values[i]) << (24 - 8 * i);
    }
    const int lastBytes = 4 - int(values.size() - 1);
    const quint64 lastLimit = lastBytes == 4 ? 0xffffffffULL : (1ULL << (8 * lastBytes)) - 1;
    if (values.last() > lastLimit)
        return std::nullopt;
    return address | quint32(values.last());
}

bool isLocalHost(const QString &host)
{
    static const QStringList exactNames{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("::1"), QStringLiteral("0.0.0.0"),
                                        QStringLiteral("::")};
    if (exactNames.contains(host) || host.endsWith(QLatin1String(".local"))
        || host.endsWith(QLatin1String(".localhost")))
        return true;
    if (const auto v4 = parseIPv4(host))
        return isLocalIPv4(*v4);
    if (host.contains(QLatin1Char(':'))) {
        QString bare = host;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
            bare = bare.mid(1, bare.size() - 2);
        QHostAddress address;
        if (address.setAddress(bare) && address.protocol() == QAbstractSocket::IPv6Protocol)
            return isLocalIPv6(address);
    }
    return false;
}

AddressVerdict checkAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (url.isEmpty() || !parsed.isValid() || scheme.isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {Refusal::InvalidURL, {}};
    if (parsed.host().isEmpty())
        return {std::nullopt, {}};
    const QString host = normalisedHost(parsed.host());
    if (!localAddressesAllowed() && isLocalHost(host))
        return {Refusal::LocalURL, host};
    return {std::nullopt, host};
}

bool isAllowedAddress(const QString &url)
{
    return !checkAddress(url).refusal.has_value();
}

std::optional<Refusal> checkTools()
{
    if (!BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")))
        return Refusal::EngineDamaged;
    if (!BinaryManager::verifyIntegrity(QStringLiteral("ffmpeg")))
        return BinaryManager::resolvedFFmpegPath().isEmpty() ? Refusal::FFmpegMissing
                                                              : Refusal::FFmpegDamaged;
    return std::nullopt;
}

AddressVerdict admit(const QString &url)
{
    AddressVerdict verdict = checkAddress(url);
    if (!verdict.refusal)
        verdict.refusal = checkTools();
    return verdict;
}

RefusalReport report(Refusal refusal, const QString &host)
{
    switch (refusal) {
    case Refusal::InvalidURL:
        return {QStringLiteral("invalid url"), {}, {}, false, QStringLiteral("Invalid URL")};
    case Refusal::LocalURL:
        return {QStringLiteral("local url rejected"), {{QStringLiteral("host"), host}}, {}, false,
                QStringLiteral("Local URLs are not supported")};
    case Refusal::EngineDamaged:
        return {QStringLiteral("yt-dlp integrity check failed"), {}, {}, true,
                QStringLiteral("yt-dlp is damaged — try reinstalling")};
    case Refusal::FFmpegMissing:
        return {QStringLiteral("ffmpeg not found"), {}, {}, false,
                QStringLiteral("ffmpeg not found — run: sudo apt install ffmpeg")};
    case Refusal::FFmpegDamaged: {
        const auto ffmpegPath = [] {
            const QString resolved = BinaryManager::resolvedFFmpegPath();
            return resolved.isEmpty() ? QDir(BinaryManager::binDir()).filePath(QStringLiteral("ffmpeg"))
                                      : resolved;
        };
        return {QStringLiteral("ffmpeg integrity check failed"),
                {{QStringLiteral("ffmpeg"), DiagnosticsScrubber::fileSummary(ffmpegPath())}},
                {{QStringLiteral("ffmpeg"), ffmpegPath()}},
                true,
                QStringLiteral("ffmpeg is damaged — try reinstalling")};
    }
    }
    return {};
}

void setLocalAddressesAllowed(bool allowed)
{
    g_localAllowed.store(allowed);
}

bool localAddressesAllowed()
{
    return g_localAllowed.load();
}

} // namespace DownloadAdmission
