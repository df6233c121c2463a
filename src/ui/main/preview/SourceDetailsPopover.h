#pragma once

#include "ui/main/rules/SourceDetails.h"

#include <QFrame>

#include <functional>

class Defaults;
class OriginalSourceEditor;
class QLabel;
class QPushButton;

// The popover under "add source details": the original-source editor over a fresh draft and
// "save". A click outside closes it without storing anything.
class SourceDetailsPopover final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceDetailsPopover)

public:
    using TargetReader = std::function<SourceDetails::Target()>;

    // `target` names the previewed clip at the moment "save" is pressed.
    SourceDetailsPopover(SourceDetails *details, TargetReader target, Defaults &settings, QWidget *parent = nullptr);

    // Opens under the control, arrow edge up.
    void showBelow(QWidget *anchor);

    OriginalSourceEditor *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    SourceDetails *m_details;
    TargetReader m_target;
    OriginalSourceEditor *m_editor;
    QPushButton *m_save;
    QLabel *m_error;
};
