/*
 * Chooses which of two addresses identifies a download, reduces it to what a tag may hold and
 * builds the prefixed tag values. choose drops the engine's fragment before clean runs, so the
 * fragment never counts towards the length limit.
 */
#include "core/media/ProvenanceAddress.h"

#include <QChar>

#include <string>

namespace {

const QString engineDataFragment = QStringLiteral("#__youtubedl_smuggle");

bool isControlOrFormat(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

namespace ProvenanceAddress {

QString choose(const QString &webpageURL, const QString &queuedUrl)
{
    const QString page = webpageURL.trimmed();
    return clean(withoutEngineData(
        (!page.isEmpty() && page.startsWith(QLatin1String("http"))) ? page : queuedUrl));
}

QString clean(const QString &address)
{
    // In UTF-32 one element is one scalar, so the cut cannot split a surrogate pair.
    std::u32string kept;
    for (const char32_t scalar : address.toStdU32String()) {
        // The limit counts kept scalars; removed ones do not use it up.
        if (kept.size() == static_cast<size_t>(maxScalars))
            break;
        if (!isControlOrFormat(scalar))
            kept.push_back(scalar);
    }
    return QString::fromStdU32String(kept);
}

QString withoutEngineData(const QString &address)
{
    const qsizetype fragment = address.indexOf(engineDataFragment);
    return fragment < 0 ? address : address.left(fragment);
}

QString commentTag(const QString &provenanceAddress)
{
    return tagPrefix + provenanceAddress;
}

QString descriptionTag(const QString &videoId)
{
    return tagPrefix + videoId;
}

} // namespace ProvenanceAddress
