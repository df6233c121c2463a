/*
 * Holds the popover's state between open and save. open clears the draft and the pending tags, the
 * setters fill them, and save stores the draft under the key from keyFor before it hands the tags
 * to the writer. The changed signal carries no data, so listeners read the getters again.
 */
#include "ui/main/rules/SourceDetails.h"

#include "core/media/MusicTagWriter.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/main/rules/PreviewTarget.h"

SourceDetails::Key SourceDetails::keyFor(const Target &target)
{
    // Without a video id, a file named "clip.mp4" gets the key "filename::clip.mp4" and the type
    // "filename".
    if (!target.videoId.isEmpty())
        return {target.videoId, QStringLiteral("video_id")};
    return {QStringLiteral("filename::") + target.filename, QStringLiteral("filename")};
}

SourceDetails::SourceDetails(Library &library, QObject *parent)
    : QObject(parent)
    , m_library(library)
{
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(highlightMs);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] { setHighlighted(false); });
    // The popover shows nothing about the write, so nothing waits for its result.
    m_writeTags = [log = &library.log()](const MusicTagInfo &tags, const QString &path) {
        return writeID3Tags(*log, tags, path);
    };
}

void SourceDetails::actionRowShown()
{
    setHighlighted(true);
    // Starting a running timer restarts it, so a second call gives the highlight its full time
    // again.
    m_highlightTimer.start();
}

void SourceDetails::open()
{
    m_draft = OriginalSourceDraft();
    m_pendingMusicTags.reset();
    m_saveFailed = false;
    m_popoverOpen = true;
    Q_EMIT changed();
}

void SourceDetails::close()
{
    if (!m_popoverOpen)
        return;
    m_popoverOpen = false;
    Q_EMIT changed();
}

void SourceDetails::setDraft(const OriginalSourceDraft &draft)
{
    // An equal draft emits nothing, so a listener that sets the same draft again in answer to
    // changed() does not loop.
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT changed();
}

void SourceDetails::setPendingMusicTags(const MusicTagInfo &tags)
{
    m_pendingMusicTags = tags;
    Q_EMIT changed();
}

void SourceDetails::save(const Target &target)
{
    // An unpopulated draft skips the store, but the popover still closes and pending tags are
    // still handled.
    if (m_draft.isPopulated()) {
        const Key key = keyFor(target);
        // Closing on a failed write would look like success and lose what the user typed: the
        // popover stays open with the draft, and the tags wait for the next try.
        if (!m_library.originalSources().appendEvent(key.key, m_draft.toOriginalSource(key.keyType))) {
            m_saveFailed = true;
            Q_EMIT changed();
            return;
        }
    }
    m_saveFailed = false;
    m_popoverOpen = false;
    if (m_pendingMusicTags && target.path) {
        if (PreviewTarget::isMusicTagFile(*target.path))
            m_writeTags(*m_pendingMusicTags, *target.path);
        // The tags are dropped even if the file type kept them from being written; without a path
        // they stay until the next open().
        m_pendingMusicTags.reset();
    }
    Q_EMIT changed();
}

void SourceDetails::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    Q_EMIT changed();
}
