/*
 * Supplies the wording of the privacy section and its details sheet, with host names taken from
 * the endpoint table at each call. The functions build a new value every time and keep nothing
 * between calls. An updater changes the wording of one connection row, not the number of rows.
 */
#include "ui/help/PrivacyTexts.h"

#include "core/base/Endpoints.h"

namespace {

// One endpoint gives its bare host, two give "a + b". Equal hosts are not merged, so two endpoints
// on the same host would show it twice.
QString hosts(std::initializer_list<Endpoint> endpoints)
{
    QStringList names;
    for (const Endpoint endpoint : endpoints)
        names.append(Endpoints::host(endpoint));
    return names.join(QStringLiteral(" + "));
}

} // namespace

namespace PrivacyTexts {

QString introParagraph()
{
    return QStringLiteral("Corvantis never connects to the Internet without your permission. It does not collect "
                          "analytics. All your library data stays on your machine.");
}

QString connectsLine()
{
    return QStringLiteral("It only connects to the internet for:");
}

QStringList bullets()
{
    // The bullet sign is part of each text, because the section puts every entry into an ordinary
    // label without list formatting.
    return {
        QStringLiteral("\u2022 downloading media you request"),
        QStringLiteral("\u2022 checking for updates to core components (yt-dlp + ffmpeg)"),
        QStringLiteral("\u2022 music metadata search (%1) -- only when you use it").arg(Endpoints::host(Endpoint::MusicBrainz)),
        QStringLiteral("\u2022 look-ups you start: original-source search, video titles and stock pages of adopted "
                       "files, a connectivity check before a batch adoption, and a report's thumbnails and link "
                       "check"),
    };
}

QString updateBullet()
{
    // Ends in a dash because the section places the settings link directly after it on the same
    // line.
    return QStringLiteral("\u2022 checking for updates to itself --");
}

QList<LocalItem> localItems()
{
    // The paths are display text: the tilde is not expanded and no location is looked up, so a
    // change of where these files are kept has to be repeated here.
    return {
        {QStringLiteral("master log"), QStringLiteral("~/.local/share/Corvantis/master_log.csv"),
         QStringLiteral("every download is appended here: date, uploader, title, URL, filename, project label and "
                        "checksum. this is a safety net for recovering a corrupted library CSV. it is never sent "
                        "anywhere.")},
        {QStringLiteral("library backups"), QStringLiteral("~/.local/share/Corvantis/backups/"),
         QStringLiteral("periodic snapshots of your library CSV, kept locally for recovery.")},
    };
}

QString embedIntro()
{
    return QStringLiteral("when Corvantis saves a file, it embeds a short provenance tag in the file's metadata:");
}

QString tagPattern()
{
    // The angle brackets belong to the text, so whatever shows it must treat it as plain text.
    return QStringLiteral("crvt-src: <source URL>");
}

QString tagNote()
{
    return QStringLiteral("this tag is invisible during normal playback but readable by metadata tools. on its first "
                          "launch, Corvantis also tags, once and in the background, the files in your library whose "
                          "video id is in your history and that carry no tag yet. a file without a tag is harder to "
                          "rescue or re-adopt once it is moved or renamed.");
}

QString firewallLine()
{
    return QStringLiteral("if you use a firewall like OpenSnitch, you can monitor the following expected outbound "
                          "connections:");
}

QList<Connection> connections(bool hasAppUpdater)
{
    // The first and last rows have no fixed host and are described in words. The application's own
    // update checks are named in the code host's row, beside the component updates, so without an
    // updater only that row's purpose gets shorter.
    return {
        {QStringLiteral("media sites you download from"), QStringLiteral("when you start a download")},
        {hosts({Endpoint::CodeHostWeb, Endpoint::CodeHostApi}),
         hasAppUpdater ? QStringLiteral("yt-dlp and ffmpeg updates, app update checks")
                       : QStringLiteral("yt-dlp and ffmpeg updates")},
        {hosts({Endpoint::MusicBrainz}), QStringLiteral("music metadata search -- only when you use that feature")},
        {hosts({Endpoint::Wikidata}), QStringLiteral("original-source search -- only when you use it")},
        {hosts({Endpoint::OEmbed}), QStringLiteral("video titles of adopted files -- only when you allow it")},
        {hosts({Endpoint::StockAgency, Endpoint::FreePhotoSite}),
         QStringLiteral("stock pages of adopted files -- only when you adopt stock clips")},
        {hosts({Endpoint::Connectivity}), QStringLiteral("a connectivity check before a batch adoption")},
        {QStringLiteral("sources of a report"),
         QStringLiteral("a report's thumbnails and link check -- only when you show or check them")},
    };
}

} // namespace PrivacyTexts
