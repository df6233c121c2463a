/*
 * Works on a snapshot of the collected lines, joined whole or filtered from the end.
 */
#include "core/tools/LineBuffer.h"

#include <algorithm>

namespace {

bool isBlank(const QString &line)
{
    // An empty line counts as blank too, since all_of is true on an empty range.
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    });
}

} // namespace

QString LineBuffer::joined(const QString &separator) const
{
    return lines().join(separator);
}

QStringList LineBuffer::tail(qsizetype count) const
{
    const QStringList all = lines();
    QStringList last;
    // Walking backwards lets the search stop early; prepending restores arrival order.
    for (auto it = all.crbegin(); it != all.crend() && last.size() < count; ++it) {
        if (!isBlank(*it))
            last.prepend(*it);
    }
    return last;
}
