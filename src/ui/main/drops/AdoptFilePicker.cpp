#include "AdoptFilePicker.h"

#include "support/DropDecision.h"

#include <QFileDialog>

namespace AdoptFilePicker {

namespace {

struct TestAnswer
{
    bool pending = false;
    std::optional<QString> path;
};

TestAnswer &testAnswer()
{
    static TestAnswer answer;
    return answer;
}

} // namespace

void setNextAnswerForTesting(std::optional<QString> answer)
{
    testAnswer() = {true, std::move(answer)};
}

void pick(QWidget *parent, std::function<void(const QString &path)> onChosen)
{
    TestAnswer &answer = testAnswer();
    if (answer.pending) {
        answer.pending = false;
        if (answer.path)
            onChosen(*answer.path);
        return;
    }
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(DropDecision::pickerNameFilter());
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [onChosen = std::move(onChosen)](const QString &path) {
                         if (!path.isEmpty())
                             onChosen(path);
                     });
    dialog->open();
}

} // namespace AdoptFilePicker
