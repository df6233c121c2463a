#pragma once

#include <QString>

// A tool, download or metadata failure that carries the message the user sees.
struct AppError
{
    enum class Kind { InstallFailed, DownloadFailed, MetadataFailed };

    Kind kind = Kind::InstallFailed;
    QString message;

    static AppError installFailed(const QString &message) { return {Kind::InstallFailed, message}; }
    static AppError downloadFailed(const QString &message) { return {Kind::DownloadFailed, message}; }
    static AppError metadataFailed(const QString &message) { return {Kind::MetadataFailed, message}; }

    // What a progress line shows after "...: ": the carried message, whatever the kind.
    QString description() const { return message; }
};
