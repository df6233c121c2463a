#pragma once

#include "core/adoption/BatchItem.h"

#include <QList>
#include <QString>
#include <QUuid>

// The batch sheet's renaming to the library's standard names: the proposal for each item, why an
// item may not be renamed, the preview's rows and the renaming itself. Pure functions except
// applyRenames(), which moves files inside their own folders and runs on the caller's thread.
namespace BatchRename {

// One row of the rename preview.
struct RenameCandidate
{
    QUuid id = QUuid::createUuid();
    QUuid itemId;
    QString originalName;
    QString newName;
    bool selected = false;
    QString blockedReason; // empty when the rename is allowed

    // Ticked, allowed and an actual change of name.
    bool counts() const { return selected && blockedReason.isEmpty() && newName != originalName; }
};

// The eight characters a file name may not hold become blanks, runs of white space one blank,
// both ends trimmed, and the text is cut to 120 user-perceived characters.
QString sanitize(const QString &text);
// "@" and what follows up to a blank or hyphen at the start of the base name; else the first
// " - " part when it begins with "@"; else empty.
QString filenameHandle(const QString &base);
// The proposed name: handle, looked-up title and id for a video-id file; artist and title for an
// audio file; else the present name.
QString suggestedFilename(const BatchItem &item);
// Stock, wire and handout files, logged files and adopted files keep their names.
QString blockedReason(const BatchItem &item);

// One candidate per item, in list order, ticked where the name changes and nothing blocks it.
QList<RenameCandidate> prepareRenamePreview(const QList<BatchItem> &items);
// The candidates counted by counts().
int selectedCount(const QList<RenameCandidate> &candidates);
// "apply 1 rename", "apply 3 renames".
QString applyLabel(int count);
// "renamed 1 file", "renamed 4 files".
QString renamedStatus(int count);

// Whether `name` is one plain file name, so that a rename stays inside the file's folder.
bool isPlainFileName(const QString &name);

// Renames the file of every counted candidate whose item is still in `items`, inside its folder,
// never over an existing file; updates the item's url and filename. Returns the number renamed.
int applyRenames(const QList<RenameCandidate> &candidates, QList<BatchItem> &items);

} // namespace BatchRename
