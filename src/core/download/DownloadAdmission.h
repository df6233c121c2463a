#pragma once

#include <QMap>
#include <QString>

#include <optional>

// What a download must pass before any child process runs: a web address that does not point at
// this computer or the local network, an untouched download engine and a media processor that is
// there and untouched.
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

// The queued address's rule: an http or https address whose host is not local by
// AddressAdmission's rule (and its switch for tests). The text is read leniently, and an address
// without a host passes the local test, as the engine refuses it anyway.
AddressVerdict checkAddress(const QString &url);
// Whether an address from outside (a resolved stream) may be fetched: AddressAdmission's rule.
bool isAllowedAddress(const QString &url);

// The tool checks, in order: the engine's integrity, then the media processor's.
std::optional<Refusal> checkTools();

RefusalReport report(Refusal refusal, const QString &host);

} // namespace DownloadAdmission
