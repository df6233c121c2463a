/*
 * Indexes the listed files by stem once, then resolves clip names against that index from the
 * strictest match to the loosest, remembering the answers. A resolver without files hands every
 * name back unchanged.
 */
#include "core/timeline/ClipFileResolver.h"

#include "core/timeline/PathText.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

ClipFileResolver::ClipFileResolver(const QStringList &fileNames)
{
    QSet<qsizetype> lengths;
    for (const QString &name : fileNames) {
        const QString stem = PathText::withoutExtension(name);
        if (!m_byStem.contains(stem)) {
            m_byStem.insert(stem, name);
            lengths.insert(stem.size());
        }
    }
    m_stemLengths = QList<qsizetype>(lengths.cbegin(), lengths.cend());
    std::sort(m_stemLengths.begin(), m_stemLengths.end(), std::greater<>());
}

QString ClipFileResolver::resolve(const QString &clipName)
{
    if (m_byStem.isEmpty())
        return clipName;
    if (const auto known = m_resolved.constFind(clipName); known != m_resolved.cend())
        return *known;
    QString file = clipName;
    static const QRegularExpression take(QStringLiteral("_\\d+$"));
    // "Vox_03" becomes "Vox"; the name as written is still tried first, since a stem may itself
    // end in "_03".
    QString withoutTake = clipName;
    withoutTake.remove(take);
    if (const auto exact = m_byStem.constFind(clipName); exact != m_byStem.cend()) {
        file = *exact;
    } else if (const auto found = m_byStem.constFind(withoutTake); found != m_byStem.cend()) {
        file = *found;
    } else {
        // Of several stems the clip's name begins with, the longest says most.
        for (const qsizetype length : std::as_const(m_stemLengths)) {
            // first() needs a length within the name.
            if (length > clipName.size())
                continue;
            // With stems "Kick" and "Kick_Loud", the clip "Kick_Loud-03" is cut to 9 characters
            // first and finds "Kick_Loud" before "Kick" is tried.
            if (const auto prefix = m_byStem.constFind(clipName.first(length)); prefix != m_byStem.cend()) {
                file = *prefix;
                break;
            }
        }
    }
    m_resolved.insert(clipName, file);
    return file;
}
