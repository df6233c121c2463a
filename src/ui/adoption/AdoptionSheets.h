#pragma once

#include <QDialog>
#include <QString>

#include <functional>

// The single-file adoption sheet that the main window, the history tab and the batch sheet
// present. This is its least form: it names what it was given and closes through its dismissal
// callback; bringing the file into the library belongs to the adoption window.

// One outside media file: its shown name, the file, and a page address to start from.
class ExternalFileAdoptionView : public QDialog
{
    Q_OBJECT

public:
    ExternalFileAdoptionView(const QString &filename, const QString &filePath, const QString &initialURL,
                             std::function<void()> onDismiss, QWidget *parent = nullptr);
};
