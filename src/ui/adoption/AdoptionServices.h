#pragma once

#include <QString>

#include <functional>

class Defaults;
class Library;
class QDialog;
class QWidget;

// What the adoption sheets need from the application: the library it created, the user's
// settings (the look-up consent, the original-source editor's), and how to build
// the single-file adoption view that a batch row hands its file to. The presenters pass it on;
// no sheet builds a service of its own.
struct AdoptionServices
{
    // The single-file view over one file (its shown name, its path, a page address to start
    // from, and the action its own buttons end with), as a dialog over `parent`.
    using SingleFileView = std::function<QDialog *(const QString &filename, const QString &filePath,
                                                   const QString &initialURL, std::function<void()> onDismiss,
                                                   QWidget *parent)>;

    Library &library;
    Defaults &settings;
    // Empty: ExternalFileAdoptionView.
    SingleFileView singleFileView = {};
};
