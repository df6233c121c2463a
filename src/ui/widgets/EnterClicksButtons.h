#pragma once

#include <QObject>

// Enter and Return press the push or tool button that has the keyboard, in every window, as they
// do in a dialog: outside dialogs Qt leaves buttons to the space bar alone. Buttons in a dialog
// keep the dialog's own handling (its default button). Installed on the application; GUI thread.
class EnterClicksButtons final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnterClicksButtons)

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
