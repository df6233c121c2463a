#pragma once

#include "TimelineParseResult.h"
#include "TimelineReadError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QXmlStreamAttributes;

// Reads a Premiere-style XML timeline (document element "xmeml") into its media files, the frame
// ranges in which its clip items use them, and its frame rate. It streams the document once and
// keeps only those facts; external entities are never fetched and entity expansion is bounded.
// A document that breaks off keeps what completed before the break. One instance reads one file
// once, on the caller's thread.
class XMLTimelineParser
{
public:
    explicit XMLTimelineParser(QString path);

    TimelineParseResult parse();
    // Set by parse() when the file could not be opened or is not well-formed XML.
    const std::optional<TimelineReadError> &readError() const { return m_readError; }

private:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes);
    void endElement(QStringView name);
    TimelineParseResult result() const;

    struct FileDefinition
    {
        QString name;
        QString path;
    };

    const QString m_path;
    QHash<QString, FileDefinition> m_files;
    QStringList m_fileOrder; // ids in the order of their first definition
    QHash<QString, QList<FrameRange>> m_clipUsages;
    qint64 m_fps = 24;
    QString m_currentText;
    QString m_currentFileId;
    QString m_currentFileName;
    QString m_currentFilePath;
    qint64 m_fileDefDepth = -1;
    qint64 m_clipDepth = -1;
    QString m_currentClipFileId;
    qint64 m_clipStart = -1;
    qint64 m_clipEnd = -1;
    bool m_foundFPS = false;
    qint64 m_depth = 0;
    std::optional<TimelineReadError> m_readError;
};
