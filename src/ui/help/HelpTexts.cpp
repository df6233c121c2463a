/*
 * Supplies the fixed wording of the help page through stateless functions that build their result
 * afresh and return it by value, so calls may come in any order and a caller may change what it
 * receives. Plain topics pair a heading with a body, while errors, questions and notices come as
 * ordered lists. The contents list takes its topic headings from the same functions that supply
 * the topics, so a reworded heading reaches both places. Only the notices draw on other code,
 * asking ToolReleases for the repository addresses. Layout is carried inside the strings by
 * newlines, typed bullets and typed step numbers.
 */
#include "ui/help/HelpTexts.h"

#include "core/tools/ToolReleases.h"

namespace HelpTexts {

// The heading reaches the contents list through contentsLinks(), so renaming it here renames the
// link too. Code that names the anchor as literal text has to be changed by hand.
Topic gettingStarted()
{
    // Adjacent literals are joined by the compiler with nothing between them, so each piece that
    // breaks off between words ends in its own space; without it "will be " and "saved" would run
    // together. The folder is part of the fixed text and is not looked up, so a change of the
    // default download folder has to be repeated here.
    return {QStringLiteral("Getting Started"),
            QStringLiteral("Paste a URL into the URL field, pick your quality, and hit Download. Your file will be "
                           "saved to ~/Videos/Corvantis/.")};
}

// The question mark belongs to the heading and therefore to the anchor as well; a link written
// without it would be a different string.
Topic whatCanIDownload()
{
    // Within a body "\n\n" starts a new paragraph and a single "\n" only a new line. The
    // typographic apostrophes are typed directly into the literals, so the file has to stay in
    // UTF-8 or they would turn into other characters.
    return {QStringLiteral("What Can I Download?"),
            QStringLiteral("Sites known to work include YouTube, Vimeo, TikTok, Instagram, X/Twitter, SoundCloud, "
                           "Bandcamp, Facebook, Reddit, Twitch clips, and hundreds more. Any public video or audio "
                           "URL on the web has a good chance of working, even on sites that aren’t social media, "
                           "like a news site. Paste the link and give it a try.\n\n"
                           "That said, lots of sites do prevent tools like this from working.\n\n"
                           "Netflix, Spotify, Apple Music, Amazon Prime, Hulu, Disney+, and other DRM-protected "
                           "streaming services never work: their encryption legally can’t be bypassed.")};
}

// Describes what the log records and how it is exported. The button name and the list of logged
// fields are copies of what the history pane offers, so a renamed button or an added field needs
// an edit here.
Topic historyPane()
{
    // The heading comes first and the body second. Both members are QString, so swapping them
    // would still compile and would turn the whole body into the anchor.
    return {QStringLiteral("History Pane"),
            QStringLiteral("Click History to view and search your past downloads. Use the Export History button to "
                           "save a copy of the full log as a CSV, which you can open in Excel or Google Sheets.\n\n"
                           "Every download is automatically logged with the date, username, title, URL, and "
                           "filename. Duplicates are skipped.")};
}

// States the label rule for the user; nothing here enforces it, so the wording has to follow
// whatever code checks the labels.
Topic projectLabel()
{
    // The sample label has to obey the rule given further down: "2017-houston-flood" uses digits,
    // lowercase letters and dashes and nothing else. A sample with a space or a capital would
    // contradict the a-z, 0-9 and dash rule in the same text.
    return {QStringLiteral("Project-Label"),
            QStringLiteral("The project-label, also called a project-slug, organizes your downloads by project or "
                           "story. Click ‘add project-label’ to expand the field.\n\n"
                           "For example, if you’re working on a project about the 2017 flood in Houston and "
                           "gathering videos from YouTube and TikTok, your label could be “2017-houston-flood”.\n\n"
                           "Later, the label makes it easy to find every video you gathered for that project.\n\n"
                           "One label per download. Lowercase letters, numbers, and dashes only (a-z, 0-9). Labels "
                           "appear in your history and can be searched.")};
}

// The body sends the reader to "the next topic" for tagging, so addingAnOriginalSource() has to
// stay directly after this one on the page and in contentsLinks(). Moving either of them, or
// putting a topic between them, makes that pointer wrong.
Topic adoptingExternalFiles()
{
    // Each bullet is a typed character at the start of its own line, set off by a single "\n" from
    // the next one and by "\n\n" from the paragraphs around the list. A bullet may run over
    // several literals, as the filename one does, and newlines belong only where it ends.
    return {QStringLiteral("Adopting External Files"),
            QStringLiteral("Not every clip comes from a URL: a clip ripped from a DVD, a file someone sent you. You "
                           "can still track those files.\n\n"
                           "Drag any media file onto the main window (or click the drop zone) to open the adoption "
                           "dialog. From there you can:\n\n"
                           "• Paste the source URL if there is one and hit Fetch: Corvantis looks up the metadata.\n"
                           "• Without a URL, Corvantis studies the filename: when it finds a YouTube video ID it "
                           "checks YouTube and shows a possible match with a Preview button so you can verify it; "
                           "when it finds searchable keywords it offers a Google search button.\n"
                           "• Tag the original source (see the next topic) to record what the clip really is.\n\n"
                           "Once saved, the file carries an invisible metadata tag, so Corvantis always recognizes "
                           "it, even after the file is renamed or moved.\n\n"
                           "If you drag in a file that has already been adopted, Corvantis tells you so.")};
}

// This is the topic that adoptingExternalFiles() refers to by position. The quoted link caption is
// a copy of the one on screen, and the text places it both in the adoption dialog and on the main
// screen, so a change to either place concerns this body.
Topic addingAnOriginalSource()
{
    return {QStringLiteral("Adding an Original Source"),
            QStringLiteral("This is for clips that come from something specific: a film, a TV show, a video game, a "
                           "news broadcast, stock footage.\n\n"
                           "Click “tag original source” in the adoption dialog (or on the main screen) to expand "
                           "the tagging section. Pick a category and fill in the details; for films, TV and games "
                           "you can search by name to fill the fields from Wikidata.\n\n"
                           "For video games with multiple platform releases, you’ll be asked to pick the right "
                           "platform.")};
}

// Introduces what davinciResolve() and finalCutAndPremiere() then explain for particular editors.
// Those two are left out of contentsLinks(), so this heading is the contents entry that leads
// towards them.
Topic attributionOverlays()
{
    // The closing paragraph is a promise to the user: overlay code that altered or removed an
    // existing track would make it false. The list of ways to match clips likewise has to follow
    // the matching code when a way is added or dropped.
    return {QStringLiteral("Attribution Overlays"),
            QStringLiteral("Corvantis can add attribution text overlays to your timeline, matching each clip to its "
                           "source. Social media clips show the platform and the handle, like "
                           "YouTube/@examplechannel; clips with original-source tags show the full information, like "
                           "a film’s title followed by its year and studio in parentheses; stock clips show their "
                           "provider.\n\n"
                           "How it matches clips:\n"
                           "• Your download history: the video IDs and filenames in Corvantis’s log.\n"
                           "• Original-source tags: films, TV, games and so on.\n"
                           "• Stock footage naming patterns: Shutterstock, Adobe Stock, Pond5, Getty, Storyblocks, "
                           "Artgrid, Pixabay, and others.\n\n"
                           "It never deletes or modifies your existing tracks. It only adds new ones.")};
}

// Covers the route in which a companion script works inside the editor, in contrast to the file
// round trip of finalCutAndPremiere(). Its heading is not in the contents list.
Topic davinciResolve()
{
    // The script's menu entry, its file name, the template clip's name and the install folder are
    // all literal copies. Renaming the script or the template means editing this body and also the
    // template question in troubleshooting(), which describes the same fallback to a basic
    // template.
    return {QStringLiteral("DaVinci Resolve"),
            QStringLiteral("DaVinci Resolve is the most automated: Corvantis comes with a companion Lua script that "
                           "runs inside Resolve and places Text+ overlays on your timeline in real time.\n\n"
                           "1. Open your project in DaVinci Resolve.\n"
                           "2. Go to Workspace > Scripts > Brontaq.\n"
                           "3. The script scans your timeline, matches clips, and adds a new video track with "
                           "styled text overlays.\n"
                           "4. When done, it shows you a summary of what it found.\n\n"
                           "Without a Text+ template the script creates a basic one. To change the look, edit the "
                           "“Brontaq-template” clip in the Media Pool, or replace it with your own styled "
                           "version.\n\n"
                           "To install: copy Brontaq.lua to\n"
                           "~/.local/share/DaVinciResolve/Fusion/Scripts/Edit/")};
}

// Covers the route through an exported and re-imported XML file. The step numbers are typed by
// hand, so inserting a step means renumbering those after it.
Topic finalCutAndPremiere()
{
    // The two export menu paths appear again in the program list of generatingSourceReports(); a
    // path corrected in one place has to be corrected in the other, or the page gives two
    // different instructions for the same editor.
    return {QStringLiteral("Final Cut Pro and Premiere Pro"),
            QStringLiteral("These editors can’t run scripts inside themselves, so Corvantis uses a file round "
                           "trip.\n\n"
                           "1. Export your timeline as XML:\n"
                           "• Final Cut Pro: File > Export XML\n"
                           "• Premiere Pro: File > Export > Final Cut Pro XML\n"
                           "2. Drop the XML into Corvantis’s source report.\n"
                           "3. Click the ‘export’ button for your program.\n"
                           "4. Import the generated file back into your editor. You’ll get a new sequence with "
                           "attribution text overlays at the correct timecodes.\n\n"
                           "Best used when your edit is locked, since the overlays are placed at specific "
                           "timecodes.")};
}

// The longest topic: report formats, supported programs and a detour through AAF for programs
// without direct XML export. It also points to the overlay export, which finalCutAndPremiere()
// describes step by step.
Topic generatingSourceReports()
{
    // The count in the text is typed, not computed: "Five report formats" matches the bullets
    // Detailed, Compact, CSV, HTML and Citations, so a sixth bullet needs the word changed as
    // well. The timeline export path with "FCP XML" occurs twice, in the program list and in step
    // 2 of the detour, and both have to agree.
    return {QStringLiteral("Generating Source Reports"),
            QStringLiteral("Export your timeline from your video/audio editing software and drop it into "
                           "Corvantis.\n\n"
                           "Corvantis scans every clip of the timeline, checks it against your download history and "
                           "original-source data, identifies the clips that came through Corvantis, and produces a "
                           "report listing each source with the creator’s name, the full title, the URL and exactly "
                           "where it’s used on the timeline. Clips with original-source tags show that data (title, "
                           "year, director, studio and so on) when available.\n\n"
                           "Five report formats are available:\n"
                           "• Detailed: filenames, exact timecodes and the number of appearances. For newsrooms "
                           "with legal requirements, or any accountability or compliance need.\n"
                           "• Compact: a clean list of sources in order of first appearance. For video "
                           "descriptions, social media posts or credits lists.\n"
                           "• CSV: for spreadsheets and data tools.\n"
                           "• HTML: a styled, printable report with a live preview. For producers, compliance teams "
                           "or deliverables.\n"
                           "• Citations: academic citation formats (MLA, Chicago, APA). For academics and "
                           "researchers.\n\n"
                           "You can copy the report to the clipboard or save it as a file; the attribution overlays "
                           "for Final Cut Pro and Premiere Pro are exported from the same place.\n\n"
                           "Supported programs:\n"
                           "• DaVinci Resolve (File > Export > Timeline > FCP XML)\n"
                           "• Premiere Pro (File > Export > Final Cut Pro XML)\n"
                           "• Final Cut Pro (File > Export XML)\n"
                           "• Descript (Actions > Export > Premiere Pro .xml)\n"
                           "• Adobe Audition (File > Export > FCP XML Interchange)\n"
                           "• Riverside (Export timeline as XML)\n"
                           "• Pro Tools (File > Export > Session Info as Text)\n\n"
                           "Logic Pro and Hindenburg don’t export FCP XML directly. The workaround: export an AAF "
                           "file, convert it to XML, and drop that in.\n\n"
                           "Step 1: Export as AAF\n"
                           "• Logic Pro: File > Export > Project as AAF\n"
                           "• Hindenburg: File > Export > AAF\n"
                           "Step 2: Convert to XML\n"
                           "Open the AAF in DaVinci Resolve (the free version works) and export it with File > "
                           "Export > Timeline > FCP XML.\n"
                           "Step 3: Drop the XML into Corvantis’s source report.")};
}

// Describes a choice the application offers when a playlist address is pasted. The text speaks of
// YouTube playlists alone, so it needs widening if the question is ever asked for other sites.
Topic downloadingPlaylists()
{
    return {QStringLiteral("Downloading Playlists"),
            QStringLiteral("If you paste in the URL of a YouTube playlist, Corvantis will ask if you want to download "
                           "the whole playlist or just one video. Try it!")};
}

// Reassures the user about the joining step that follows a download. The quoted status line,
// including its full stop, is a copy, so rewording the status message means rewording it here too.
Topic combiningAudioAndVideo()
{
    // The durations build on each other: a few seconds is usual, up to a minute is normal for
    // videos of 30 minutes or more, and only beyond 2-3 minutes is the user told to suspect
    // trouble. Keep the last figure above the one before it, or a normal wait would read as a
    // failure.
    return {QStringLiteral("Combining Audio and Video"),
            QStringLiteral("Seeing “combining audio and video.” after a download is normal: many sites serve video "
                           "and audio as separate streams, and Corvantis joins them into one file after "
                           "downloading.\n\n"
                           "This usually takes a few seconds. For longer videos (30+ minutes), it can take up to a "
                           "minute. Just let it finish.\n\n"
                           "If it seems stuck for more than 2-3 minutes, something may have gone wrong. Try the "
                           "download again, or check that you have enough free disk space.")};
}

// The text that goes with the restore action of HelpPagePresenter, whose requestRestore() lists
// the backups to choose from. The heading is absent from contentsLinks(), and its exclamation mark
// is part of the anchor.
Topic historyMissingOrBroken()
{
    return {QStringLiteral("My History Is Missing Or Broken!"),
            QStringLiteral("If your download history looks wrong or is empty, you can try restoring from a backup. "
                           "The app automatically saves a copy of your history each time it opens.")};
}

// Returns a bare text, not a Topic, because the heading is the separate constant
// updateCoreHeading, which contentsLinks() uses without needing this description.
QString updateCoreDescription()
{
    // Separates two cases: the application's own ffmpeg copy is refreshed by Update Core, while a
    // system ffmpeg is left to the package manager. The command given is for apt, so a system with
    // another package manager needs different wording.
    return QStringLiteral("Corvantis uses open-source tools under the hood.\n\n"
                          "Update Core refreshes yt-dlp (the download engine), and Corvantis's own copy of ffmpeg "
                          "when it uses one. A system ffmpeg, which Corvantis prefers, is updated by your system: "
                          "sudo apt install --only-upgrade ffmpeg (Settings > Advanced shows which one is in use).");
}

// The anchor is kept apart from the title so that a title can be reworded without breaking the
// links from error messages. The anchors are therefore keys: changing one here requires the same
// change wherever it is named, and each has to stay unique within the list.
QList<ErrorEntry> errorEntries()
{
    // Each entry is filled by position as title, anchor, explanation; all three are QString, so a
    // swapped pair compiles unnoticed. The 15 minutes in the timeout entry are plain text and have
    // to follow the download time limit. The extractor and general entries name Update Core
    // literally, so a new value for updateCoreHeading does not reach them.
    return {
        {QStringLiteral("The platform may be blocking your network"), QStringLiteral("error-network-blocked"),
         QStringLiteral("Some platforms block downloads from certain Internet providers or address ranges. This is "
                        "common with Instagram and TikTok. Try switching to a different network (mobile hotspot, "
                        "different Wi-Fi) and downloading again. Using a VPN may also help.")},
        {QStringLiteral("You're being rate limited"), QStringLiteral("error-rate-limited"),
         QStringLiteral("You've downloaded too much from a single site in a short time. The site is temporarily "
                        "blocking your requests. Wait a few hours before trying again, and space out future "
                        "downloads.")},
        {QStringLiteral("Video is private"), QStringLiteral("error-private"),
         QStringLiteral("This video is set to private by its owner. You may be able to access it in a browser if "
                        "you're logged in, but Corvantis isn't able to go that route, unfortunately.")},
        {QStringLiteral("Video is unavailable or deleted"), QStringLiteral("error-unavailable"),
         QStringLiteral("The video no longer exists at that URL. It may have been removed by the uploader or the "
                        "platform.")},
        {QStringLiteral("Age-gated content"), QStringLiteral("error-age-gated"),
         QStringLiteral("This video requires age verification. Corvantis can't log into a platform account, so "
                        "age-gated content can't be downloaded.")},
        {QStringLiteral("Download engine couldn't read the page"), QStringLiteral("error-extractor"),
         QStringLiteral("The yt-dlp extractor for this site is probably outdated. Try the Update Core option in "
                        "Help -- this is exactly what it's for. If updating doesn't fix it, the site may have "
                        "changed in a way the engine hasn't caught up with yet. Check back in a few days.")},
        {QStringLiteral("Download timed out"), QStringLiteral("error-timeout"),
         QStringLiteral("The download was taking too long (over 15 minutes) and was stopped. This can happen with "
                        "very large files on slow connections. Check your Internet speed and try again.")},
        {QStringLiteral("No Internet connection"), QStringLiteral("error-no-internet"),
         QStringLiteral("Corvantis couldn't reach the network. Check that you're connected to the Internet and try "
                        "again.")},
        {QStringLiteral("Download failed (general)"), QStringLiteral("error-general"),
         QStringLiteral("Something unexpected went wrong. Try Update Core (yt-dlp) in Help first. If the problem "
                        "persists, check the platform is accessible in your browser.")},
    };
}

// Questions carry no anchor of their own, so the contents list can lead only to the section as a
// whole, through troubleshootingHeading. The order of the list is the order on the page.
QList<Question> troubleshooting()
{
    // Some answers overlap other texts and should change together with them: the rate-limit answer
    // gives the same advice as the "error-rate-limited" entry, to wait a few hours and space out
    // downloads. The first answer repeats the Update Core name as literal text. The address of the
    // VLC player sits in the middle of its answer, so it cannot be found by looking at the end of
    // the text.
    return {
        {QStringLiteral("Download not working?"),
         QStringLiteral("Try Update Core (yt-dlp) first. It updates the yt-dlp download engine and may fix the "
                        "issue: sites like Twitch, YouTube, Instagram and TikTok now and then change their systems "
                        "in ways that break downloads for a while. It’s a constant cat-and-mouse game across the "
                        "entire internet, not just Corvantis. If Update Core (yt-dlp) doesn’t fix it, wait a few "
                        "days for a yt-dlp patch. It almost always gets resolved.")},
        {QStringLiteral("Video won’t play?"),
         QStringLiteral("If you used Highest Quality, the file might be in AV1 or VP9 format, which QuickTime and "
                        "some editors can’t handle. Try the free VLC player (https://www.videolan.org/vlc/), or "
                        "switch to Default quality, which re-encodes to h264 for maximum compatibility.")},
        {QStringLiteral("Private or deleted videos?"),
         QStringLiteral("These can’t be downloaded. As a general rule, if you can’t access it with a browser, "
                        "Corvantis can’t get to it either.")},
        {QStringLiteral("Downloads stopped working after a long session?"),
         QStringLiteral("You may be rate-limited: a site can block you for a while when you download many videos "
                        "from it in a short time. Wait a few hours and try again. Spacing out your downloads helps "
                        "avoid this.")},
        {QStringLiteral("Source report not finding a clip?"),
         QStringLiteral("The clip must either have been downloaded through Corvantis, so that its filename carries "
                        "a video ID, or have been adopted as an external file with an original-source tag. Clips "
                        "added to your project any other way show up as “unidentified” in the source report "
                        "unless you tag them.")},
        {QStringLiteral("Brontaq template not found?"),
         QStringLiteral("Without a custom Text+ template in the DaVinci Resolve Media Pool, the companion script "
                        "tries to create a basic one itself. If that fails, follow the instructions in the "
                        "script’s dialog to make one by hand. It takes about 30 seconds.")},
    };
}

// The addresses are fetched from ToolReleases on each call instead of being typed here, so the
// notices follow any change made there.
QList<Notice> notices()
{
    // Each literal ends in a space because the address is appended directly: "Pulls directly from
    // " followed by the engine's address. Nothing may be added after the address, since it has to
    // remain the end of the text. An empty address would leave the sentence stopping at "from ".
    return {
        {QStringLiteral("yt-dlp"),
         QStringLiteral("Download engine. Licensed under the Unlicense (public domain). Pulls directly from ")
             + ToolReleases::engineRepositoryUrl().toString()},
        {QStringLiteral("FFmpeg"),
         QStringLiteral("Audio/video processing. Licensed under the GNU GPL v2 or later. Runs as an external "
                        "process. Syncs from ")
             + ToolReleases::ffmpegRepositoryUrl().toString()},
    };
}

// Gathers the links from two sources: plain topics are asked for their heading, while sections
// without a Topic use the constants of the header. A new topic does not appear here by itself; it
// has to be added at its place on the page.
QStringList contentsLinks()
{
    // The last entry is noticesAnchor and not noticesHeading: the block is titled "Open Source
    // Information" but anchored as "Open Source Notices", so the heading would name an anchor that
    // does not exist. The three topics left out are davinciResolve(), finalCutAndPremiere() and
    // historyMissingOrBroken().
    return {gettingStarted().heading,
            whatCanIDownload().heading,
            updateCoreHeading,
            historyPane().heading,
            projectLabel().heading,
            adoptingExternalFiles().heading,
            addingAnOriginalSource().heading,
            attributionOverlays().heading,
            sampleProjectHeading,
            generatingSourceReports().heading,
            downloadingPlaylists().heading,
            combiningAudioAndVideo().heading,
            downloadErrorsHeading,
            troubleshootingHeading,
            privacyHeading,
            noticesAnchor};
}

} // namespace HelpTexts
