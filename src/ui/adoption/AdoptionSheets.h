#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

// The adoption sheets that the main window and the history tab present. This is their least form: each names what
// it was given and closes through its dismissal callback; bringing outside files into the
// library belongs to the adoption window.

// One outside media file: its shown name, the file, and a page address to start from.
class ExternalFileAdoptionView : public QDialog
{
    Q_OBJECT

public:
    ExternalFileAdoptionView(const QString &filename, const QString &filePath, const QString &initialURL,
                             std::function<void()> onDismiss, QWidget *parent = nullptr);
};

// A batch of outside media files.
class BatchAdoptView : public QDialog
{
    Q_OBJECT

public:
    BatchAdoptView(const QStringList &files, std::function<void()> onDismiss, QWidget *parent = nullptr);
};
