#pragma once

#include <QString>

// Where one queued download stands. Only the error state carries data: the text shown to the
// user. A default-constructed state is idle.
class DownloadState
{
public:
    enum class Kind {
        Error,
        Idle,
        FetchingMetadata,
        Downloading,
        Merging,
        Encoding,
        Complete,
    };

    DownloadState() = default;

    static DownloadState error(const QString &message) { return {Kind::Error, message}; }
    static DownloadState idle() { return {Kind::Idle, {}}; }
    static DownloadState fetchingMetadata() { return {Kind::FetchingMetadata, {}}; }
    static DownloadState downloading() { return {Kind::Downloading, {}}; }
    static DownloadState merging() { return {Kind::Merging, {}}; }
    static DownloadState encoding() { return {Kind::Encoding, {}}; }
    static DownloadState complete() { return {Kind::Complete, {}}; }

    Kind kind() const { return m_kind; }
    bool isError() const { return m_kind == Kind::Error; }
    // The user's message of an error state; empty for every other state.
    QString errorMessage() const { return m_message; }

    // Same case and, for errors, the same message.
    friend bool operator==(const DownloadState &a, const DownloadState &b);

private:
    DownloadState(Kind kind, const QString &message);

    Kind m_kind = Kind::Idle;
    QString m_message;
};
