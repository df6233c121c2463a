#pragma once

#include <QMap>
#include <QString>

#include <optional>

// What a download must pass before any child process runs: a web address that does not point at
// this computer or the local network, an untouched download engine and a media processor that is
// there and untouched. The address rule also serves every other place that fetches an address
// from outside (a resolved stream address, a direct image download).
namespace DownloadAdmission {

enum class Refusal {
    InvalidURL,     // not an http or https address
    LocalURL,       // a local name, or a loopback, link-local, private or unspecified address
    EngineDamaged,  // yt-dlp missing or not matching its pin
    FFmpegMissing,  // no media processor anywhere
    FFmpegDamaged,  // the media processor does not match its pin
};

// How a refusal shows: the diagnostics failure, whether the damaged-tools alert is raised, and
// the text of the item's error and status line.
struct RefusalReport
{
    QString diagnosticsMessage;
    QMap<QString, QString> scrubbed;
    QMap<QString, QString> extra;
    bool raisesIntegrityAlert = false;
    QString itemText;
};

struct AddressVerdict
{
    std::optional<Refusal> refusal; // InvalidURL or LocalURL; none when the address passes
    QString host;                   // the normalised host, empty when the address has none
};

// Lower case, with "." trimmed from both ends.
QString normalisedHost(const QString &host);

// Whether a normalised host names this computer or the local network: "localhost" and the
// ".local" and ".localhost" names, and every loopback (127/8, ::1), private (10/8, 172.16/12,
// 192.168/16, fc00::/7, fec0::/10), link-local (169.254/16, fe80::/10) and unspecified (0/8, ::)
// address, written in any form the network stack accepts ("127.1", "0x7f000001", "::ffff:10.0.0.1").
bool isLocalHost(const QString &normalisedHost);

// An IPv4 address as the C library's inet_aton reads it: one to four parts, each decimal,
// octal (leading 0) or hexadecimal (0x), the last filling the remaining bytes.
std::optional<quint32> parseIPv4(const QString &text);

// The address rule: an http or https address whose host is not local. An address without a host
// passes the local test, as the engine refuses it anyway.
AddressVerdict checkAddress(const QString &url);
// checkAddress without a refusal.
bool isAllowedAddress(const QString &url);

// The tool checks, in order: the engine's integrity, then the media processor's.
std::optional<Refusal> checkTools();

// The address rule, then the tool checks; the first refusal decides.
AddressVerdict admit(const QString &url);

RefusalReport report(Refusal refusal, const QString &host);

// Lets addresses on this computer through. For tests and benchmarks that serve media from
// 127.0.0.1 only: the application never calls it, so the rule holds unless a program asks.
void setLocalAddressesAllowed(bool allowed);
bool localAddressesAllowed();

} // namespace DownloadAdmission
