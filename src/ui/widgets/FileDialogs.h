#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The file and folder dialogs of every window. A dialog is modal to its window but never blocks
// the event loop: the answer comes through the callback, and a cancelled dialog calls nothing.
// GUI thread.
//
// Tests answer the next dialog without showing one, whichever kind it is.
namespace FileDialogs {

// One existing file; `nameFilter` as QFileDialog takes it (empty: any file).
void chooseFile(QWidget *parent, const QString &nameFilter, std::function<void(const QString &path)> onChosen);

// One existing file, in a dialog titled `title` that opens in `directory`.
void chooseFileIn(QWidget *parent, const QString &title, const QString &directory,
                  std::function<void(const QString &path)> onChosen);

// One existing folder (a new one may be made in the dialog); `message` is the dialog's title.
void chooseFolder(QWidget *parent, const QString &message, const QString &acceptLabel,
                  std::function<void(const QString &path)> onChosen);

// Where to save a new file: the dialog opens on `proposedName`, lets the user make folders and
// restricts no extension; it asks before an existing file is replaced.
void chooseSaveFile(QWidget *parent, const QString &proposedName, std::function<void(const QString &path)> onChosen);

// One existing file of any kind, in a dialog titled `title` that opens in `directory` and shows
// `message` under its file list.
void chooseFileWithMessage(QWidget *parent, const QString &title, const QString &message, const QString &directory,
                           std::function<void(const QString &path)> onChosen);

// A save dialog that also starts in a folder (empty: where the platform chooses; a folder that no
// longer exists is handed over all the same) and offers one kind of file.
struct SaveRequest
{
    QString proposedName;
    QString directory;
    QString nameFilter; // as QFileDialog takes it; empty: any file
    QString title;      // the dialog's title; empty: the platform's
};
void chooseSaveFile(QWidget *parent, const SaveRequest &request, std::function<void(const QString &path)> onChosen);

// "description (*.ext *.EXT ...)" for a dialog's filter: both cases, since names come in either.
QString nameFilter(const QString &description, const QStringList &extensions);

// chooseSaveFile offering only the files of `nameFilter` (as QFileDialog takes it), with `message`
// as the dialog's title.
void chooseSaveFileOfType(QWidget *parent, const QString &proposedName, const QString &nameFilter,
                          const QString &message, std::function<void(const QString &path)> onChosen);

// The next dialog asked for is answered at once: a path chooses it, none cancels.
void setNextAnswerForTesting(std::optional<QString> answer);

// What the latest dialog was asked with, shown or answered for a test.
struct Asked
{
    QString title;
    QString directory;
    QString proposedName;
    QString nameFilter;
};
Asked lastAskedForTesting();

} // namespace FileDialogs
