/*
 * Keeps one constant entry per timeline format and answers from these entries which extensions
 * count as a timeline and what the message for an unknown file says. The entries live in one
 * lookup by format; a fixed list copies them, and the extension checks, the dialog's extensions
 * and the message all walk that list. Both are built on first use and stay for the rest of the
 * run, so the references handed out may be kept.
 */
#include "core/timeline/TimelineFormats.h"

#include "core/timeline/PathText.h"

namespace TimelineFormats {

const Format &of(TimelineFormat format)
{
    // A switch without a default: a format added to the enumeration and missing here is a
    // compiler warning (-Wswitch) in a build that has none, where a default would hand it to
    // another format's reader.
    static const Format proToolsText{.format = TimelineFormat::ProToolsText,
                                     .name = QStringLiteral("pro tools session text"),
                                     .extensions = {QStringLiteral("txt")},
                                     .extensionAlone = false,
                                     .hint = QStringLiteral("Pro Tools text"),
                                     .reader = &TimelineReaders::proToolsText};
    static const Format fcpxml{.format = TimelineFormat::FCPXML,
                               .name = QStringLiteral("fcpxml"),
                               .extensions = {QStringLiteral("fcpxml")},
                               .bundleExtension = QStringLiteral("fcpxmld"),
                               .bundleFile = QStringLiteral("Info.fcpxml"),
                               .hint = QStringLiteral("FCP XML"),
                               .reader = &TimelineReaders::fcpxml};
    static const Format rpp{.format = TimelineFormat::RPP,
                            .name = QStringLiteral("reaper project"),
                            .extensions = {QStringLiteral("rpp")},
                            .hint = QStringLiteral("a REAPER project"),
                            .reader = &TimelineReaders::rpp};
    static const Format premiereXML{.format = TimelineFormat::PremiereXML,
                                    .name = QStringLiteral("premiere xml"),
                                    .extensions = {QStringLiteral("xml")},
                                    .hint = QStringLiteral("Premiere XML")};
    switch (format) {
    case TimelineFormat::ProToolsText:
        return proToolsText;
    case TimelineFormat::FCPXML:
        return fcpxml;
    case TimelineFormat::RPP:
        return rpp;
    case TimelineFormat::PremiereXML:
        return premiereXML;
    }
    // Only a value cast from outside the enumeration gets here, and that is undefined behaviour,
    // not a fallback.
    Q_UNREACHABLE();
}

const QList<Format> &all()
{
    // The order shows in the message and in fileExtensions(). A new format has to be added here by
    // hand: the switch's warning doesn't cover this list.
    static const QList<Format> formats{of(TimelineFormat::FCPXML), of(TimelineFormat::PremiereXML),
                                       of(TimelineFormat::RPP), of(TimelineFormat::ProToolsText)};
    return formats;
}

namespace {

bool hasExtension(const QString &path, bool sessionTextToo)
{
    const QString extension = PathText::extension(path).toLower();
    // Without this, an empty extension would equal the empty bundleExtension of a format that has
    // no bundle, and every file without an extension would count as a timeline.
    if (extension.isEmpty())
        return false;
    for (const Format &format : all()) {
        // "txt" is the one extension that sessionTextToo decides; the other formats keep
        // extensionAlone at its default of true.
        if ((format.extensionAlone || sessionTextToo) && format.extensions.contains(extension))
            return true;
        if (format.bundleExtension == extension)
            return true;
    }
    return false;
}

} // namespace

bool isTimelineByExtension(const QString &path)
{
    return hasExtension(path, false);
}

bool mayBeTimeline(const QString &path)
{
    return hasExtension(path, true);
}

QStringList fileExtensions()
{
    // Gives fcpxml, xml, rpp, txt. The bundle's "fcpxmld" stays out, as it belongs to a folder.
    QStringList extensions;
    for (const Format &format : all())
        extensions += format.extensions;
    return extensions;
}

QString unsupportedText(const QString &path)
{
    const QString extension = PathText::extension(path);
    const QString kind = extension.isEmpty() ? QStringLiteral("This file") : extension.toUpper();
    QStringList hints;
    for (const Format &format : all())
        hints.append(format.hint);
    // The last hint goes after "or": an extension "mov" gives "MOV isn't supported: export FCP
    // XML, Premiere XML, a REAPER project or Pro Tools text".
    const QString last = hints.takeLast();
    return kind + QStringLiteral(" isn't supported: export ") + hints.join(QStringLiteral(", "))
        + QStringLiteral(" or ") + last;
}

} // namespace TimelineFormats
