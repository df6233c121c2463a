#pragma once

#include "core/media/MusicTagInfo.h"
#include "core/records/OriginalSourceDraft.h"

#include <QFuture>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class Library;

// The "add source details" control under the preview and its popover: right after a download the
// user records where the clip originally comes from, and optionally the music tags of a track
// picked in the editor. GUI thread only.
class SourceDetails final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceDetails)

public:
    // The clip the popover saves for: the preview's video id, file name and file.
    struct Target
    {
        QString videoId;
        QString filename;
        std::optional<QString> path;
    };

    // The store key and key type of the record: the video id, else "filename::" and the name.
    struct Key
    {
        QString key;
        QString keyType;
        friend bool operator==(const Key &, const Key &) = default;
    };
    static Key keyFor(const Target &target);

    static constexpr int highlightMs = 3000;

    // `library`: where the record is stored and the tags' checksums are logged.
    explicit SourceDetails(Library &library, QObject *parent = nullptr);

    bool isPopoverOpen() const { return m_popoverOpen; }
    OriginalSourceDraft draft() const { return m_draft; }
    std::optional<MusicTagInfo> pendingMusicTags() const { return m_pendingMusicTags; }
    bool isHighlighted() const { return m_highlighted; }
    bool canSave() const { return m_draft.isPopulated(); }
    // Set when the last save could not reach the disk; the popover then stays open and says so.
    bool saveFailed() const { return m_saveFailed; }

    // The action row came into view: the control is highlighted for a few seconds.
    void actionRowShown();
    // A click on the control: a fresh draft and a fresh popover; whatever was there is dropped.
    void open();
    // A click outside: nothing is stored.
    void close();
    void setDraft(const OriginalSourceDraft &draft);
    // The editor's music search picked a track.
    void setPendingMusicTags(const MusicTagInfo &tags);
    // Stores the draft for the target (when it is worth saving) and writes the pending music
    // tags into the target's file when it is an audio file that carries them.
    void save(const Target &target);

    void setHighlightDelayForTesting(int ms) { m_highlightTimer.setInterval(ms); }
    using TagWriter = std::function<QFuture<bool>(const MusicTagInfo &tags, const QString &path)>;
    void setTagWriterForTesting(TagWriter writer) { m_writeTags = std::move(writer); }

Q_SIGNALS:
    void changed();

private:
    void setHighlighted(bool on);

    Library &m_library;
    bool m_popoverOpen = false;
    OriginalSourceDraft m_draft;
    std::optional<MusicTagInfo> m_pendingMusicTags;
    bool m_highlighted = false;
    bool m_saveFailed = false;
    QTimer m_highlightTimer;
    TagWriter m_writeTags;
};
