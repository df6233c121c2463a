#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

// What the main window does with something dropped on it or picked in its file picker. Pure
// rules: the window reads the drop, these decide, the window acts.
namespace DropDecision {

// The one item of a drop that is handled: only the first one counts, so a drag of several files
// handles the first file.
struct DroppedItem
{
    enum class Kind { File, WebAddress, Text };
    Kind kind = Kind::Text;
    QString value; // a local path, an address, or the text as dropped

    friend bool operator==(const DroppedItem &, const DroppedItem &) = default;
};

// The first address of the drop (a local file, else a web address), else its plain text; none
// when the drop carries neither.
std::optional<DroppedItem> firstItem(const QMimeData &data);

enum class Action {
    Ignore,        // nothing happens
    OpenReport,    // the source report analyses the timeline at `path`
    ScanFolder,    // the folder at `path` is scanned; folderResult() decides
    AdoptFile,     // single-file adoption for `path`
    AdoptBatch,    // batch adoption for `files`
    DownloadImage, // the direct image download of `address`
    FillAddress,   // the address field takes `address`
};

struct Decision
{
    Action action = Action::Ignore;
    QString path;
    QStringList files;
    QString address;

    friend bool operator==(const Decision &, const Decision &) = default;
};

// Timeline files go to the source report (checked first, so a timeline bundle folder does
// too); other folders are scanned; media files are adopted; anything else is ignored.
Decision forFile(const QString &path);
// The scan of a dropped folder: nothing, one file to adopt, or a batch.
Decision forFolderScan(const QStringList &found);
// A dropped web address: an image starts its download, anything else fills the address field.
Decision forWebAddress(const QString &address, bool isImage);
// Dropped text is used only when, trimmed, it begins with "http" (as written: "HTTP" is not).
std::optional<QString> webAddressFromText(const QString &text);

// The extensions of editing timelines, folders included ("fcpxmld").
bool isTimelineFile(const QString &path);

// The file picker of the adoption drop zone offers these (it differs from the drop filter: AIFF
// can be picked, stills and several video containers cannot).
const QStringList &pickerExtensions();
// "media files (*.mp4 *.MP4 ...)", for a file dialog; both cases, since names come in either.
QString pickerNameFilter();

} // namespace DropDecision
