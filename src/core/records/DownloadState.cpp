/*
 * Builds and compares download states, keeping texts for errors alone.
 */
#include "core/records/DownloadState.h"

// Texts given with any other kind are dropped, so errorCause() is then empty.
DownloadState::DownloadState(Kind kind, const QString &message, const QString &cause)
    : m_kind(kind)
    , m_message(kind == Kind::Error ? message : QString())
    , m_cause(kind == Kind::Error ? cause : QString())
{
}

bool operator==(const DownloadState &a, const DownloadState &b)
{
    return a.m_kind == b.m_kind && (a.m_kind != DownloadState::Kind::Error || a.m_message == b.m_message);
}
