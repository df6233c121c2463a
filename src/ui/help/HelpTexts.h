#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed texts of the help page: its plain topics, the download-error entries the error
// messages link to, the troubleshooting questions, the open-source notices and the contents box.
// Widget-free tables the page is built from; any thread may read them.
namespace HelpTexts {

// A plain topic: its heading, which is also its anchor, over one body text.
struct Topic
{
    QString heading;
    QString body;
};

// One download-error entry: its title, the anchor the error classifier names, the explanation.
struct ErrorEntry
{
    QString title;
    QString anchor;
    QString explanation;
};

// One troubleshooting question and its answer.
struct Question
{
    QString question;
    QString answer;
};

// One tool of the open-source notices: its name and its notice.
struct Notice
{
    QString tool;
    QString text;
};

inline const QString updateCoreHeading = QStringLiteral("Update Core (yt-dlp)");
inline const QString downloadErrorsHeading = QStringLiteral("Download Errors");
inline const QString troubleshootingHeading = QStringLiteral("Troubleshooting");
inline const QString sampleProjectHeading = QStringLiteral("Try a Sample Project");
inline const QString privacyHeading = QStringLiteral("Privacy");
inline const QString noticesHeading = QStringLiteral("Open Source Information");
// The notices are the one block whose anchor is not its heading.
inline const QString noticesAnchor = QStringLiteral("Open Source Notices");

// The topics by name, in page order.
Topic gettingStarted();
Topic whatCanIDownload();
Topic historyPane();
Topic projectLabel();
Topic adoptingExternalFiles();
Topic addingAnOriginalSource();
Topic attributionOverlays();
Topic davinciResolve();
Topic finalCutAndPremiere();
Topic generatingSourceReports();
Topic downloadingPlaylists();
Topic combiningAudioAndVideo();
Topic historyMissingOrBroken();

// The Update Core section's description.
QString updateCoreDescription();

// The nine download-error entries and the six troubleshooting questions, in page order.
QList<ErrorEntry> errorEntries();
QList<Question> troubleshooting();

// The two notices (the download engine, the media processor), each ending with the address of
// the repository its tool comes from.
QList<Notice> notices();

// The sixteen anchors the contents box links to, in its order.
QStringList contentsLinks();

} // namespace HelpTexts
