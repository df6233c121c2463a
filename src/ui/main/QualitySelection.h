#pragma once

#include "core/records/AudioFormat.h"
#include "core/records/QualityChoice.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the quality sentence ("get the video at default quality") has chosen, and its words.
// Nothing here is stored between launches: each starts with video at default quality and mp3.
struct QualitySelection
{
    int formatChoice = 0; // 0 video, 1 audio only
    int videoQuality = 0; // 0 default quality, 1 best available
    AudioFormat audioFormat = AudioFormat::Mp3;
    QualityChoice selectedQuality = QualityChoice::Default;

    bool isAudioOnly() const { return formatChoice != 0; }

    // Applies one menu entry of either pill ("video", "audio only", "default quality",
    // "best available", "mp3", "best quality (m4a/opus)"); any other text changes nothing.
    void choose(const QString &entry);

    // The audio format a new item carries: only for audio-only downloads.
    std::optional<AudioFormat> itemAudioFormat() const;

    QString formatPillTitle() const;
    static QStringList formatMenu();
    QString connective() const; // "at" for video, "as" for audio
    QString secondPillTitle() const;
    QStringList secondMenu() const;
    QString hint() const;

    struct InfoBlock
    {
        QString title;
        QString text;
    };
    // The two blocks of the information popover for the current format.
    QList<InfoBlock> infoBlocks() const;

    friend bool operator==(const QualitySelection &, const QualitySelection &) = default;
};

// The note that replaces the sentence while the field holds a direct image address.
inline const QString imageAddressNote =
    QStringLiteral("image url — downloading directly, format settings don't apply");
