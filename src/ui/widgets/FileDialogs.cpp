/*
 * Puts up window-modal file dialogs and hands the chosen path to a callback later, when the user
 * accepts. Each request first records what it was asked with, then lets a prepared test answer
 * take the dialog's place, and only without one builds a QFileDialog and passes it to the shared
 * opening step. The record and the test answer are single statics shared by every kind of dialog,
 * so an answer serves whichever request comes next and is used up by it.
 */
#include "ui/widgets/FileDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace FileDialogs {

namespace {

struct TestAnswer
{
    // Kept apart from `path`, since a `path` without a value is itself an answer: a cancelled
    // dialog.
    bool pending = false;
    std::optional<QString> path;
};

TestAnswer &testAnswer()
{
    static TestAnswer answer;
    return answer;
}

Asked &lastAsked()
{
    static Asked asked;
    return asked;
}

// True when a test answered this dialog (the callback has then run, or not, as answered).
bool answeredForTest(const std::function<void(const QString &)> &onChosen)
{
    TestAnswer &answer = testAnswer();
    if (!answer.pending)
        return false;
    // The answer is cleared before the callback runs, so the callback may ask for another dialog
    // or prepare the next answer without meeting this one or having its own wiped.
    answer.pending = false;
    const std::optional<QString> path = std::move(answer.path);
    // A moved-from optional still holds a value, so it is emptied explicitly.
    answer.path.reset();
    if (path && !path->isEmpty())
        onChosen(*path);
    return true;
}

// Takes over `dialog`, which deletes itself once closed. The callback is kept in the connection
// and goes with the dialog, so whatever it captures must stay valid until then.
void openDialog(QFileDialog *dialog, std::function<void(const QString &)> onChosen)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [onChosen = std::move(onChosen)](const QString &path) {
                         if (!path.isEmpty())
                             onChosen(path);
                     });
    dialog->open();
}

} // namespace

void setNextAnswerForTesting(std::optional<QString> answer)
{
    testAnswer() = {true, std::move(answer)};
}

void chooseFile(QWidget *parent, const QString &nameFilter, std::function<void(const QString &path)> onChosen)
{
    lastAsked() = {{}, {}, {}, nameFilter};
    if (answeredForTest(onChosen))
        return;
    auto *dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!nameFilter.isEmpty())
        dialog->setNameFilter(nameFilter);
    openDialog(dialog, std::move(onChosen));
}

void chooseFileIn(QWidget *parent, const QString &title, const QString &directory,
                  std::function<void(const QString &path)> onChosen)
{
    lastAsked() = {title, directory, {}, {}};
    if (answeredForTest(onChosen))
        return;
    auto *dialog = new QFileDialog(parent, title, directory);
    dialog->setFileMode(QFileDialog::ExistingFile);
    openDialog(dialog, std::move(onChosen));
}

void chooseFileWithMessage(QWidget *parent, const QString &title, const QString &message, const QString &directory,
                           std::function<void(const QString &path)> onChosen)
{
    lastAsked() = {title, directory, {}, {}};
    if (answeredForTest(onChosen))
        return;
    // The widget dialog, so that the message has a place in it.
    auto *dialog = new QFileDialog(parent, title, directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The message needs the grid that Qt's widget dialog lays itself out in; with another layout
    // the dialog would open without it.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
        auto *label = new QLabel(message, dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // rowCount() is the index just past the last row, so the label gets a new row at the
        // bottom, across all columns.
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    openDialog(dialog, std::move(onChosen));
}

void chooseFolder(QWidget *parent, const QString &message, const QString &acceptLabel,
                  std::function<void(const QString &path)> onChosen)
{
    lastAsked() = {message, {}, {}, {}};
    if (answeredForTest(onChosen))
        return;
    auto *dialog = new QFileDialog(parent, message);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    openDialog(dialog, std::move(onChosen));
}

void chooseSaveFile(QWidget *parent, const QString &proposedName, std::function<void(const QString &path)> onChosen)
{
    chooseSaveFile(parent, SaveRequest{.proposedName = proposedName}, std::move(onChosen));
}

void chooseSaveFile(QWidget *parent, const SaveRequest &request, std::function<void(const QString &path)> onChosen)
{
    lastAsked() = {request.title, request.directory, request.proposedName, request.nameFilter};
    if (answeredForTest(onChosen))
        return;
    auto *dialog = new QFileDialog(parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    if (!request.nameFilter.isEmpty())
        dialog->setNameFilter(request.nameFilter);
    dialog->selectFile(request.proposedName);
    openDialog(dialog, std::move(onChosen));
}

void chooseSaveFileOfType(QWidget *parent, const QString &proposedName, const QString &nameFilter,
                          const QString &message, std::function<void(const QString &path)> onChosen)
{
    // The fields go by position: the directory stays empty and `message` takes the place of the
    // title.
    chooseSaveFile(parent, SaveRequest{proposedName, {}, nameFilter, message}, std::move(onChosen));
}

// For "Video" with the extensions "mp4" and "001" the result is "Video (*.mp4 *.MP4 *.001)": an
// extension without letters gives the same pattern twice, and the repeat is dropped.
QString nameFilter(const QString &description, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    patterns.removeDuplicates();
    return QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
}

Asked lastAskedForTesting()
{
    return lastAsked();
}

} // namespace FileDialogs
