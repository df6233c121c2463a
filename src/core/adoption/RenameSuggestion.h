#pragma once

#include "core/records/VideoMetadata.h"

#include <QString>
#include <QStringList>

#include <optional>

// The standard name the single-file adoption sheet proposes for an outside file, so adopted
// files end up named like the library's own downloads: with fetched metadata the download name
// (handle, title, id, date) with the file's own extension, else the cleaned title with the video
// id in brackets when one is known. Pure functions of what the sheet knows; any thread.
namespace RenameSuggestion {

// What the proposal is made from: the sheet's state, read by name.
struct Inputs
{
    QString filename;  // the file's name, extension included
    QString filePath;  // its location; gives the extension when the name has none
    std::optional<VideoMetadata> fetchedMetadata;
    QString fetchedTitle;
    QString fetchedVideoId;
    QString sourceURL; // the address field, untrimmed
    QString draftTitle;
};

struct Proposal
{
    QString name;          // empty: no proposal
    bool preTick = false;  // the current name looks like a browser or downloader default

    friend bool operator==(const Proposal &, const Proposal &) = default;
};

// The six generic name prefixes, in the order they are tested.
const QStringList &genericPrefixes();

// A title made fit for a file name: the eight characters / : * ? " < > | become blanks, runs of
// white space one blank, trimmed, and cut to 140 user-perceived characters (trimmed again).
QString sanitize(const QString &title);

// A proposal that may be used as a file name in the file's own folder: none when it is empty,
// "." or "..", or holds "/" or NUL. Full stops and blanks at its start are dropped (a name never
// becomes a hidden file); a name longer than MetadataTagger::maxTaggableNameBytes() is cut on a
// character boundary before its extension (`extension`, kept whole), and trimmed; none when
// nothing is left of it.
std::optional<QString> safeFileName(const QString &proposal, const QString &extension);

Proposal propose(const Inputs &inputs);

} // namespace RenameSuggestion
