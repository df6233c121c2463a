/*
 * Forwards both calls to the shared file dialogs, adding only the name filter from the drop rules
 * and moving the callback or answer along.
 */
#include "ui/main/drops/AdoptFilePicker.h"

#include "core/support/DropDecision.h"
#include "ui/widgets/FileDialogs.h"

namespace AdoptFilePicker {

void setNextAnswerForTesting(std::optional<QString> answer)
{
    FileDialogs::setNextAnswerForTesting(std::move(answer));
}

void pick(QWidget *parent, std::function<void(const QString &path)> onChosen)
{
    FileDialogs::chooseFile(parent, DropDecision::pickerNameFilter(), std::move(onChosen));
}

} // namespace AdoptFilePicker
