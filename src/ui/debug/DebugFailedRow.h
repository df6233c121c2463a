#pragma once

#include "core/records/FailedDownload.h"

#include <QWidget>

// How one failed download looks in the history tab's failed section, for the debug panel's
// previews: the warning sign, the address shortened in the middle, the user's message, the date
// with "more", and "retry". Display only: nothing in it can be pressed. GUI thread; owned by the
// sample row that shows it.
class DebugFailedRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebugFailedRow)

public:
    explicit DebugFailedRow(const FailedDownload &failed, QWidget *parent = nullptr);

    const FailedDownload &failed() const { return m_failed; }

private:
    FailedDownload m_failed;
};
