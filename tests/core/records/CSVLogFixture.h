#pragma once

#include "TempHome.h"

#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

// A temporary home with the library log and the master log at their default places, and a spy on
// the library's announcements that its log changed (the library watcher rescans on each).
class CSVLogFixture : public TempHomeTest
{
protected:
    static constexpr char kHeader[] =
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_rescans = std::make_unique<QSignalSpy>(&library(), &Library::logChanged);
    }

    QString logPath() const { return library().log().csvPath(); }
    static QString masterPath() { return CSVLogger::masterLogPath(); }

    QString writeLog(const QByteArray &text) const { return writeFile(logPath(), text); }
    QString writeMaster(const QByteArray &text) const { return writeFile(masterPath(), text); }
    QByteArray logBytes() const { return readFile(logPath()); }
    static QByteArray masterBytes() { return readFile(masterPath()); }

    // The master log's folder exists in a running application (the error and diagnostics logs
    // create it); the log itself never creates it.
    void createAppDataFolder() const { QDir().mkpath(QFileInfo(masterPath()).absolutePath()); }

    // A row logged with the given id and otherwise plain values.
    CSVLogger::LogOutcome logId(const QString &videoId, const QString &title = QStringLiteral("title")) const
    {
        return library().log().log(
            {.handle = QStringLiteral("handle"),
             .displayName = QStringLiteral("Name"),
             .title = title,
             .url = QStringLiteral("https://example.com/v/") + videoId,
             .uploadDate = QStringLiteral("20240101"),
             .videoId = videoId,
             .filename = QStringLiteral("file [") + videoId + QStringLiteral("].mp4")});
    }

    // The row logId() writes (with the checksum `sha`), as withoutDates() shows it.
    static QByteArray loggedRow(const QString &videoId, const QString &sha = {})
    {
        return CSVLogger::formatRow({.downloadDate = QStringLiteral("DATE"),
                                     .row = {.handle = QStringLiteral("handle"),
                                             .displayName = QStringLiteral("Name"),
                                             .title = QStringLiteral("title"),
                                             .url = QStringLiteral("https://example.com/v/") + videoId,
                                             .uploadDate = QStringLiteral("20240101"),
                                             .videoId = videoId,
                                             .filename = QStringLiteral("file [") + videoId + QStringLiteral("].mp4"),
                                             .sha256 = sha}})
                   .toUtf8()
            + '\n';
    }

    // The text with the download date at the start of each data line replaced by "DATE".
    static QByteArray withoutDates(const QByteArray &text)
    {
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d,"),
                                             QRegularExpression::MultilineOption);
        return QString::fromUtf8(text).replace(date, QStringLiteral("DATE,")).toUtf8();
    }

    // Runs the queued calls and returns how many rescans were asked for so far.
    int rescansRequested() const
    {
        QCoreApplication::processEvents();
        return static_cast<int>(m_rescans->count());
    }

    std::unique_ptr<QSignalSpy> m_rescans;
};
