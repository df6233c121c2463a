/*
 * Takes a path apart by index alone: endOfPath leaves trailing slashes out, extensionDot searches
 * only before that end, and the public functions cut the text at the places these two find.
 */
#include "core/timeline/PathText.h"

namespace PathText {

namespace {

qsizetype endOfPath(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    return end;
}

// The index of the extension's dot in `path`, or -1.
qsizetype extensionDot(const QString &path)
{
    const qsizetype end = endOfPath(path);
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    const qsizetype dot = path.lastIndexOf(u'.', end - 1);
    // A dot that ends the name starts no extension either: "a.wav/" gives 1, while "a." and ".a"
    // give -1.
    return dot > start && dot < end - 1 ? dot : -1;
}

} // namespace

QString lastComponent(const QString &path)
{
    const qsizetype end = endOfPath(path);
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return path.sliced(start, end - start);
}

QString extension(const QString &path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.sliced(dot + 1, endOfPath(path) - dot - 1);
}

QString withoutExtension(const QString &path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.first(dot);
}

} // namespace PathText
