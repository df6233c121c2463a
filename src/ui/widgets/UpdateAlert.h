#pragma once

struct UpdateConfigurationAlert;
class QMessageBox;
class QWidget;

// The box that tells the user application updates are not set up: a sheet of the window the
// user is working in (window-modal, so that window waits for "ok"), or an application-modal box
// when no window of the application is active. One box at a time: asking again while it is open
// brings the same box forward. It never blocks the caller. GUI thread only; the box deletes
// itself when closed.
namespace UpdateAlert {

QMessageBox *show(const UpdateConfigurationAlert &alert, QWidget *keyWindow);

} // namespace UpdateAlert
