/*
 * Decides whether a queued download may start and words the refusal when it may not. The address
 * check only inspects the text of the URL, while the tool check verifies files and blocks
 * meanwhile, so the pipeline runs it on a worker thread after the address has passed. Either check
 * yields a Refusal, which report() turns into the diagnostics entry, the alert flag and the item's
 * text.
 */
#include "core/download/DownloadAdmission.h"

#include "core/base/AddressAdmission.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/tools/BinaryManager.h"

#include <QUrl>

namespace DownloadAdmission {

AddressVerdict checkAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (url.isEmpty() || !parsed.isValid() || !AddressAdmission::isWebScheme(parsed.scheme()))
        return {Refusal::InvalidURL, {}};
    if (parsed.host().isEmpty())
        return {std::nullopt, {}};
    const QString host = AddressAdmission::normalisedHost(parsed.host());
    // The host goes back with the refusal because report() puts it into the diagnostics entry.
    if (!AddressAdmission::localAddressesAllowed() && AddressAdmission::isLocalHost(host))
        return {Refusal::LocalURL, host};
    return {std::nullopt, host};
}

bool isAllowedAddress(const QString &url)
{
    // Text that does not parse counts as not allowed, and the check never dereferences an empty
    // optional.
    const std::optional<QUrl> parsed = AddressAdmission::parse(url);
    return parsed && AddressAdmission::check(*parsed) == AddressAdmission::Verdict::Allowed;
}

std::optional<Refusal> checkTools()
{
    if (!BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")))
        return Refusal::EngineDamaged;
    // A failed check alone does not tell absent from altered; an empty resolved path means there
    // is no ffmpeg to call damaged.
    if (!BinaryManager::verifyIntegrity(QStringLiteral("ffmpeg")))
        return BinaryManager::resolvedFFmpegPath().isEmpty() ? Refusal::FFmpegMissing
                                                              : Refusal::FFmpegDamaged;
    return std::nullopt;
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
        const QString ffmpegPath = BinaryManager::ffmpegToRun();
        // The summary goes into the scrubbed fields, the full path only into the extra ones.
        return {QStringLiteral("ffmpeg integrity check failed"),
                {{QStringLiteral("ffmpeg"), DiagnosticsScrubber::fileSummary(ffmpegPath)}},
                {{QStringLiteral("ffmpeg"), ffmpegPath}},
                true,
                QStringLiteral("ffmpeg is damaged — try reinstalling")};
    }
    }
    return {};
}

} // namespace DownloadAdmission
