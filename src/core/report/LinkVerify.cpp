#include "core/report/LinkVerify.h"

#include "core/base/AddressAdmission.h"

#include <algorithm>

namespace ProjectAnalysis {

QString toString(LinkVerifyResult::Status status)
{
    switch (status) {
    case LinkVerifyResult::Status::Checking:
        return QStringLiteral("checking...");
    case LinkVerifyResult::Status::Live:
        return QStringLiteral("live");
    case LinkVerifyResult::Status::Dead:
        return QStringLiteral("dead");
    case LinkVerifyResult::Status::Unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QList<LinkVerifyResult> collectLinks(const AnalysisResult &result)
{
    QList<LinkVerifyResult> rows;
    for (const QList<MatchedSource> *list : {&result.sources, &result.audioSources, &result.stockSources}) {
        for (const MatchedSource &source : *list) {
            const QString url = source.sourceURL.trimmed();
            if (!url.startsWith(QStringLiteral("http")))
                continue;
            LinkVerifyResult row;
            row.url = url;
            row.title = source.fullTitle.isEmpty() ? source.filename : source.fullTitle;
            rows.append(row);
        }
    }
    return rows;
}

std::optional<QUrl> requestableLink(const QString &url)
{
    // Text that merely begins with "http" ("httpdocs/a.html") or carries blanks inside is no
    // address: asking the network about it could only fail, and later.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    // A report's links come from outside: none of them may have this computer probe the local
    // network for it.
    if (AddressAdmission::check(parsed) != AddressAdmission::Verdict::Allowed)
        return std::nullopt;
    return parsed;
}

LinkVerifyResult::Status linkStatus(std::optional<int> httpStatus)
{
    if (!httpStatus || *httpStatus == 0)
        return LinkVerifyResult::Status::Unknown;
    if (*httpStatus >= 200 && *httpStatus <= 399)
        return LinkVerifyResult::Status::Live;
    return LinkVerifyResult::Status::Dead;
}

qsizetype deadLinkCount(const QList<LinkVerifyResult> &results)
{
    return std::count_if(results.cbegin(), results.cend(), [](const LinkVerifyResult &row) {
        return row.status == LinkVerifyResult::Status::Dead;
    });
}

QString deadLinkLine(qsizetype dead)
{
    return QString::number(dead) + (dead == 1 ? QStringLiteral(" dead link found") : QStringLiteral(" dead links found"));
}

} // namespace ProjectAnalysis
