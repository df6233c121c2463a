#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The file picker of the adoption drop zone: one media file, no folders. The dialog is modal to
// its window but never blocks the event loop; the answer comes through the callback, and a
// cancelled dialog calls nothing.
namespace AdoptFilePicker {

void pick(QWidget *parent, std::function<void(const QString &path)> onChosen);

// Tests answer the next pick without a dialog: a path chooses it, none cancels.
void setNextAnswerForTesting(std::optional<QString> answer);

} // namespace AdoptFilePicker
