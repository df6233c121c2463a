#include "TempHome.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/ErrorLogger.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

unsigned fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

class ErrorLoggerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ErrorLogger::flush();
        ErrorLogger::clear();
        DiagnosticsManager::shared().clear();
    }
    void TearDown() override
    {
        ErrorLogger::flush();
        DiagnosticsManager::shared().flush();
        TempHomeTest::TearDown();
    }
};

TEST_F(ErrorLoggerTest, WritesOneLineAndForwardsToDiagnostics)
{
    struct Case
    {
        QString context;
        QString message;
        QString lineAfterTimestamp;
        QString diagnosticsMessage;
    };
    const Case cases[] = {
        {{}, QStringLiteral("message"), QStringLiteral(": message\n"), QStringLiteral("message")},
        {QStringLiteral("locateOnThisMac"), QStringLiteral("Spotlight found nothing for clip.mov"),
         QStringLiteral(" [locateOnThisMac]: Spotlight found nothing for clip.mov\n"),
         QStringLiteral("[locateOnThisMac] Spotlight found nothing for clip.mov")},
        // Nothing is escaped: a message with a line feed spreads over two lines.
        {QStringLiteral("WikidataService"), QStringLiteral("merged\n2 candidates"),
         QStringLiteral(" [WikidataService]: merged\n2 candidates\n"),
         QStringLiteral("[WikidataService] merged\n2 candidates")},
    };
    const QRegularExpression timestamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ErrorLogger::clear();
        DiagnosticsManager::shared().clear();
        ErrorLogger::log(c.message, c.context);
        ErrorLogger::flush();

        const QString line = QString::fromUtf8(readFile(ErrorLogger::logPath()));
        const auto match = timestamp.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(line.mid(match.capturedLength()), c.lineAfterTimestamp);
        EXPECT_EQ(fileMode(ErrorLogger::logPath()), 0600u);

        const auto events = DiagnosticsManager::shared().recentEvents();
        ASSERT_EQ(events.size(), 1);
        const auto &event = events.first();
        EXPECT_EQ(event.persisted.level, DiagnosticsLevel::Error);
        EXPECT_EQ(event.persisted.category, DiagnosticsCategory::Legacy);
        EXPECT_EQ(event.persisted.message, c.diagnosticsMessage);
        EXPECT_FALSE(event.persisted.operationID.has_value());
        const QMap<QString, QString> details = c.context.isEmpty()
            ? QMap<QString, QString>()
            : QMap<QString, QString>{{QStringLiteral("context"), c.context}};
        EXPECT_EQ(event.persisted.details, details);
        EXPECT_EQ(event.extraDetails, details);
    }
}

TEST_F(ErrorLoggerTest, FilePastTheLimitKeepsItsLast500Pieces)
{
    // 1000 lines of 500 bytes are exactly the limit.
    QByteArray atLimit;
    for (int i = 1; i <= 1000; ++i)
        atLimit += ("line " + QByteArray::number(i) + ' ').leftJustified(499, 'x') + '\n';
    ASSERT_EQ(atLimit.size(), ErrorLogger::maxLogBytes);

    writeFile(ErrorLogger::logPath(), atLimit);
    ErrorLogger::log(QStringLiteral("not trimmed"));
    ErrorLogger::flush();
    QList<QByteArray> lines = readFile(ErrorLogger::logPath()).split('\n');
    ASSERT_EQ(lines.size(), 1002); // 1001 lines and the empty piece after the final line feed
    EXPECT_TRUE(lines.first().startsWith("line 1 "));

    // One byte more: the 500 pieces kept are lines 502 to 1000 and the final line feed.
    writeFile(ErrorLogger::logPath(), "x" + atLimit);
    ErrorLogger::log(QStringLiteral("trimmed"));
    ErrorLogger::flush();
    lines = readFile(ErrorLogger::logPath()).split('\n');
    ASSERT_EQ(lines.size(), 501);
    EXPECT_TRUE(lines.first().startsWith("line 502 "));
    EXPECT_TRUE(lines.at(498).startsWith("line 1000 "));
    EXPECT_TRUE(lines.at(499).endsWith(": trimmed"));
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(fileMode(ErrorLogger::logPath()), 0600u);
}

TEST_F(ErrorLoggerTest, ClearDeletesTheFileAndIgnoresAMissingOne)
{
    ErrorLogger::clear();
    EXPECT_FALSE(QFile::exists(ErrorLogger::logPath()));

    ErrorLogger::log(QStringLiteral("one"));
    ErrorLogger::flush();
    ASSERT_TRUE(QFile::exists(ErrorLogger::logPath()));
    ErrorLogger::clear();
    EXPECT_FALSE(QFile::exists(ErrorLogger::logPath()));
}
