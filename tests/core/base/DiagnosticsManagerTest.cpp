#include "TempHome.h"

#include "core/base/DiagnosticsManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

DiagnosticsManager &manager()
{
    return DiagnosticsManager::shared();
}

unsigned fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

class DiagnosticsManagerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        manager().clear();
    }
    void TearDown() override
    {
        manager().flush();
        TempHomeTest::TearDown();
    }

    static QList<QByteArray> fileLines()
    {
        QList<QByteArray> lines = readFile(DiagnosticsManager::logPath()).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // A file of `count` lines of exactly `width` bytes each (line feed included).
    static QByteArray numberedLines(int count, int width)
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i) {
            QByteArray line = "line " + QByteArray::number(i) + ' ';
            text += line.leftJustified(width - 1, 'x') + '\n';
        }
        return text;
    }
};

TEST_F(DiagnosticsManagerTest, LineHasSortedKeysEscapedSlashesAndNoExtraDetails)
{
    manager().log(DiagnosticsLevel::Warning, DiagnosticsCategory::Download, QStringLiteral("probe failed"),
                  {{QStringLiteral("url"), QStringLiteral("example.com [.mp4]")},
                   {QStringLiteral("a/b"), QStringLiteral("x/y \"q\"")}},
                  {{QStringLiteral("url"), QStringLiteral("https://example.com/secret/clip.mp4")}});
    const auto events = manager().recentEvents();
    ASSERT_EQ(events.size(), 1);
    const DiagnosticsEventPersisted &event = events.first().persisted;

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(event.id).hasMatch()) << event.id.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(event.timestamp).hasMatch()) << event.timestamp.toStdString();
    EXPECT_EQ(event.sessionID, manager().sessionID());

    const QByteArray expected = "{\"category\":\"download\",\"details\":{\"a\\/b\":\"x\\/y \\\"q\\\"\","
                                "\"url\":\"example.com [.mp4]\"},\"id\":\"" + event.id.toUtf8()
        + "\",\"level\":\"warning\",\"message\":\"probe failed\",\"sessionID\":\""
        + event.sessionID.toUtf8() + "\",\"timestamp\":\"" + event.timestamp.toUtf8() + "\"}\n";
    EXPECT_EQ(readFile(DiagnosticsManager::logPath()), expected);
    EXPECT_EQ(events.first().extraDetails.value(QStringLiteral("url")),
              QStringLiteral("https://example.com/secret/clip.mp4"));
}

TEST_F(DiagnosticsManagerTest, ScrubbedDetailsAreScrubbedOnceMore)
{
    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::Library, QStringLiteral("scan"),
                  {{QStringLiteral("path"), QStringLiteral("/home/anna/Videos/clip.mov")},
                   {QStringLiteral("note"), QStringLiteral("see https://Example.com/a/B.MP4 now")}},
                  {{QStringLiteral("path"), QStringLiteral("/home/anna/Videos/clip.mov")}});
    const auto events = manager().recentEvents();
    ASSERT_EQ(events.size(), 1);
    const QMap<QString, QString> expected{{QStringLiteral("path"), QStringLiteral("clip.mov")},
                                          {QStringLiteral("note"), QStringLiteral("see example.com [.mp4] now")}};
    EXPECT_EQ(events.first().persisted.details, expected);
    EXPECT_EQ(events.first().extraDetails.value(QStringLiteral("path")), QStringLiteral("/home/anna/Videos/clip.mov"));
    const QByteArray file = readFile(DiagnosticsManager::logPath());
    EXPECT_FALSE(file.contains("anna")) << file.constData();
}

TEST_F(DiagnosticsManagerTest, OperationsCarryTheirIdAndMeasuredDuration)
{
    const auto operation = manager().beginOperation(DiagnosticsCategory::Proxy, QStringLiteral("generate proxy"));
    EXPECT_EQ(operation->name(), QStringLiteral("generate proxy"));
    EXPECT_EQ(operation->category(), DiagnosticsCategory::Proxy);
    operation->succeed(QStringLiteral("proxy done"), {{QStringLiteral("duration_ms"), QStringLiteral("caller")}},
                       {{QStringLiteral("file"), QStringLiteral("/home/anna/a.mov")}});
    operation->fail(QStringLiteral("proxy failed"));
    manager().log(DiagnosticsLevel::Debug, DiagnosticsCategory::Ui, QStringLiteral("plain"));

    const auto events = manager().recentEvents();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].persisted.message, QStringLiteral("generate proxy started"));
    EXPECT_EQ(events[0].persisted.level, DiagnosticsLevel::Info);
    EXPECT_EQ(events[1].persisted.level, DiagnosticsLevel::Info);
    EXPECT_EQ(events[2].persisted.level, DiagnosticsLevel::Error);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].persisted.operationID, operation->id());
        EXPECT_EQ(events[i].persisted.category, DiagnosticsCategory::Proxy);
    }
    EXPECT_FALSE(events[3].persisted.operationID.has_value());

    const QRegularExpression digits(QStringLiteral("^\\d+$"));
    for (int i : {1, 2}) {
        const QString duration = events[i].persisted.details.value(QStringLiteral("duration_ms"));
        EXPECT_TRUE(digits.match(duration).hasMatch()) << duration.toStdString();
        EXPECT_EQ(events[i].extraDetails.value(QStringLiteral("duration_ms")), duration);
    }
    EXPECT_EQ(events[1].extraDetails.value(QStringLiteral("file")), QStringLiteral("/home/anna/a.mov"));

    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains("\"details\":{},"));
    EXPECT_TRUE(lines[0].contains("\"message\":\"generate proxy started\",\"operationID\":\""
                                  + operation->id().toUtf8() + "\",\"sessionID\":"));
    EXPECT_FALSE(lines[3].contains("operationID"));
    EXPECT_TRUE(lines[3].contains("\"message\":\"plain\",\"sessionID\":"));
}

TEST_F(DiagnosticsManagerTest, FileIsOwnerOnlyAfterEveryAppend)
{
    // A new file is created 0600, and a file someone opened up is closed again.
    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("first"));
    manager().flush();
    EXPECT_EQ(fileMode(DiagnosticsManager::logPath()), 0600u);

    QFile::setPermissions(DiagnosticsManager::logPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("second"));
    manager().flush();
    EXPECT_EQ(fileMode(DiagnosticsManager::logPath()), 0600u);
    EXPECT_EQ(fileLines().size(), 2);
}

TEST_F(DiagnosticsManagerTest, ClearEmptiesMemoryAndFile)
{
    for (int i = 0; i < 3; ++i)
        manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("before"));
    manager().clear();
    EXPECT_TRUE(manager().recentEvents().isEmpty());
    EXPECT_FALSE(QFile::exists(DiagnosticsManager::logPath()));

    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("after"));
    manager().flush();
    EXPECT_EQ(fileLines().size(), 1);
    EXPECT_EQ(fileMode(DiagnosticsManager::logPath()), 0600u);
}

TEST_F(DiagnosticsManagerTest, MemoryKeepsTheLast300Events)
{
    for (int i = 1; i <= 301; ++i)
        manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("event %1").arg(i));
    const auto events = manager().recentEvents();
    ASSERT_EQ(events.size(), 300);
    EXPECT_EQ(events.first().persisted.message, QStringLiteral("event 2"));
    EXPECT_EQ(events.last().persisted.message, QStringLiteral("event 301"));
    EXPECT_EQ(fileLines().size(), 301);
}

TEST_F(DiagnosticsManagerTest, FilePastTheLimitIsCutToItsLast1000Lines)
{
    // 1500 lines of 500 bytes are exactly the limit; one blank line more is past it.
    const QByteArray atLimit = numberedLines(1500, 500);
    ASSERT_EQ(atLimit.size(), DiagnosticsManager::maxLogBytes);
    const QList<QByteArray> original = atLimit.split('\n');

    writeFile(DiagnosticsManager::logPath(), atLimit);
    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("not trimmed"));
    manager().flush();
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 1501);
    EXPECT_EQ(lines.first(), original.first());

    writeFile(DiagnosticsManager::logPath(), "\n" + atLimit);
    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("trimmed"));
    manager().flush();
    lines = fileLines();
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines.first(), original.at(500));
    EXPECT_EQ(lines.at(999), original.at(1499));
    EXPECT_TRUE(lines.last().contains("\"message\":\"trimmed\""));
    EXPECT_EQ(fileMode(DiagnosticsManager::logPath()), 0600u);
}

TEST_F(DiagnosticsManagerTest, DamagedTextIsStillCutBack)
{
    // A line cut off in the middle of a UTF-8 sequence must not stop the file from shrinking.
    writeFile(DiagnosticsManager::logPath(), "broken \xC3\n" + numberedLines(1500, 500));
    manager().log(DiagnosticsLevel::Info, DiagnosticsCategory::App, QStringLiteral("trimmed"));
    manager().flush();
    EXPECT_EQ(fileLines().size(), 1001);
}

TEST_F(DiagnosticsManagerTest, AnUnwritableFileKeepsTheEventInMemory)
{
    QDir().mkpath(DiagnosticsManager::logPath()); // a folder where the file should be
    manager().log(DiagnosticsLevel::Error, DiagnosticsCategory::App, QStringLiteral("kept"));
    const auto events = manager().recentEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().persisted.message, QStringLiteral("kept"));
}

TEST(DiagnosticsManager, MergedDetailsPreferNonEmptyExtraValues)
{
    const QMap<QString, QString> scrubbed{{QStringLiteral("url"), QStringLiteral("example.com")},
                                          {QStringLiteral("phase"), QStringLiteral("probe")},
                                          {QStringLiteral("error"), QStringLiteral("short")}};
    const QMap<QString, QString> extra{{QStringLiteral("url"), QStringLiteral("https://example.com/v")},
                                       {QStringLiteral("error"), QString()},
                                       {QStringLiteral("path"), QStringLiteral("/home/anna/a.mov")},
                                       {QStringLiteral("empty"), QString()}};
    const QMap<QString, QString> expected{{QStringLiteral("url"), QStringLiteral("https://example.com/v")},
                                          {QStringLiteral("phase"), QStringLiteral("probe")},
                                          {QStringLiteral("error"), QStringLiteral("short")},
                                          {QStringLiteral("path"), QStringLiteral("/home/anna/a.mov")}};
    EXPECT_EQ(DiagnosticsManager::mergedDetails(scrubbed, extra), expected);
}

TEST(DiagnosticsTypes, TextsRoundTripAndUnknownTextsDoNotDecode)
{
    for (auto level : {DiagnosticsLevel::Debug, DiagnosticsLevel::Info, DiagnosticsLevel::Warning,
                       DiagnosticsLevel::Error})
        EXPECT_EQ(fromString<DiagnosticsLevel>(toString(level)), level);
    EXPECT_EQ(toString(DiagnosticsLevel::Warning), QStringLiteral("warning"));
    EXPECT_EQ(toString(DiagnosticsCategory::Ui), QStringLiteral("ui"));
    EXPECT_EQ(toString(DiagnosticsCategory::Legacy), QStringLiteral("legacy"));
    EXPECT_EQ(fromString<DiagnosticsCategory>(QStringLiteral("binary")), DiagnosticsCategory::Binary);
    EXPECT_FALSE(fromString<DiagnosticsLevel>(QStringLiteral("Warning")).has_value());
    EXPECT_FALSE(fromString<DiagnosticsCategory>(QStringLiteral("other")).has_value());
}
