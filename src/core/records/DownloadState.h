#pragma once

#include <QString>

// Where one queued download stands. Only the error state carries data: the text shown to the
// user, and the failing tool's own words where it said any, which tell what went wrong (a 404,
// a private video) better than the fixed text. A default-constructed state is idle.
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

    static DownloadState error(const QString &message, const QString &cause = {})
    {
        return {Kind::Error, message, cause};
    }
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
    // What an error is classified by: the tool's words, else the message.
    QString errorCause() const { return m_cause.isEmpty() ? m_message : m_cause; }
    // The failing tool's own words; empty when the system stopped the download itself.
    QString toolWords() const { return m_cause; }

    // Same case and, for errors, the same message; the tool's words only refine the message.
    friend bool operator==(const DownloadState &a, const DownloadState &b);

private:
    DownloadState(Kind kind, const QString &message, const QString &cause = {});

    Kind m_kind = Kind::Idle;
    QString m_message;
    QString m_cause;
};
