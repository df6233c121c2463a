/*
 * Checks the CSV report from the header down to single fields. Reports are built from hand-made
 * ReportState values or from ReportFixture and compared as text, and one is also parsed by
 * Python's csv module to show that another reader finds the same fields. Two separate steps
 * protect a value: CSVLogger::formulaGuard puts an apostrophe before a leading formula character,
 * and csvField quotes what would break the row.
 */
#include "ReportFixture.h"

#include "core/records/CSVLogger.h"
#include "core/report/CSVReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace ProjectAnalysis;

namespace {

// Thirteen columns, whose order the tests below rely on when they pick fields by index. A changed
// column also alters the length of 170 and the field count of 13 checked further down.
const QString header = QStringLiteral(
    "display_name,title,source_url,video_id,filename,download_date,label,timeline_appearances,"
    "first_appearance,original_title,original_year,original_type,identification_method");

// The rows as a spreadsheet tool reads them: Python's csv module, the reader most data tools share.
std::optional<QList<QStringList>> readWithPython(const QString &csv)
{
    // No Python gives std::nullopt, on which the caller skips its test. A run that fails gives an
    // empty list instead, so that the caller's row count fails rather than being skipped.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv, io, json, sys\n"
                                          "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                          "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n")});
    // The script decodes the bytes itself and passes newline='' so that line feeds and carriage
    // returns inside fields reach the csv reader unchanged. JSON then carries such fields back
    // intact.
    process.write(csv.toUtf8());
    // The script reads its input to the end, so without this it would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QList<QStringList>{};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

} // namespace

TEST(CSVReportTest, EmptyAnalysisIsTheHeaderAlone)
{
    EXPECT_EQ(csvReport(ReportState{}), header);
    EXPECT_EQ(header.size(), 170);
}

TEST(CSVReportTest, RowsOfTheFixture)
{
    const QStringList lines = csvReport(ReportFixture::state()).split(u'\n');
    // value() gives an empty string for a line that is not there, so a missing row fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(lines.value(1),
              QStringLiteral("Unknown,harbour lights.mp4,https://www.youtube.com/watch?v=dQw4w9WgXcQ,dQw4w9WgXcQ,"
                             "harbour lights_1.mov,2026-11-02 14:05,\"night, harbour\",2,00:00:00:00,,,,rescued"));
    // An id that begins with "-" is guarded like any text from outside: a spreadsheet would
    // otherwise read "-abc" as the start of a formula.
    EXPECT_EQ(lines.value(2),
              QStringLiteral("'@greyhollow,Dr. Who clip,,'-abc_123xyz,lantern.mp4,2026-10-30,,0,,"
                             "The Lantern Keeper,1997,Film,visual match"));
    EXPECT_EQ(lines.value(3),
              QStringLiteral("adopted,,https://example.org/pier,,pier.mov,,,1,00:01:00:00,,,Original,tagged"));
    EXPECT_EQ(lines.value(5), QStringLiteral("unknown,Night Score,,,score.wav,,,0,,Night Score,2019,Music,tagged"));
    // Stock rows leave the logged and record columns empty.
    EXPECT_EQ(lines.value(6),
              QStringLiteral("Getty Images,GettyImages-123456.mov,https://www.gettyimages.com/detail/123456,,"
                             "GettyImages-123456.mov,,,1,00:02:00:00,,,,stock"));
    EXPECT_EQ(lines.size(), 8);
}

TEST(CSVReportTest, StockRowsIgnoreLoggedValuesAndRecords)
{
    MatchedSource stock;
    stock.displayName = QStringLiteral("Shutterstock");
    stock.videoId = QStringLiteral("id");
    stock.downloadDate = QStringLiteral("2026-01-01 10:00");
    stock.label = QStringLiteral("label");
    stock.originalSource = ReportFixture::record(SourceCategory::Manual, QStringLiteral("t"), QStringLiteral("2000"));
    stock.identifiedBy = IdentificationMethod::Stock;
    ReportState state;
    // The same source goes into both lists. Its row from sources keeps the id, date, label and
    // record, and its row from stockSources leaves them empty, so the list decides, not
    // identifiedBy.
    state.result.stockSources = {stock};
    state.result.sources = {stock};
    const QStringList lines = csvReport(state).split(u'\n');
    EXPECT_EQ(lines.value(1), QStringLiteral("Shutterstock,,,id,,2026-01-01 10:00,label,0,,t,2000,Other,stock"));
    EXPECT_EQ(lines.value(2), QStringLiteral("Shutterstock,,,,,,,0,,,,,stock"));
}

TEST(CSVReportTest, LoggedIdsAndDatesAreGuardedAsOutsideText)
{
    MatchedSource logged;
    logged.displayName = QStringLiteral("name");
    logged.videoId = QStringLiteral("=HYPERLINK(\"http://x\")");
    logged.downloadDate = QStringLiteral("+cmd|' /C calc'!A0");
    ReportState state;
    state.result.sources = {logged};
    // Splitting at commas works because neither value contains one.
    const QStringList fields = csvReport(state).split(u'\n').value(1).split(u',');
    // The apostrophe stands inside the quotes: the value is guarded first, then quoted with its
    // own quotes doubled.
    EXPECT_EQ(fields.value(3), QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\""));
    // The expected text is the apostrophe and the first 16 characters of the value, ending at "!".
    // Sixteen is the length of a date such as "2026-01-01 10:00".
    EXPECT_EQ(fields.value(5), QStringLiteral("'+cmd|' /C calc'!A0").left(17));
}

TEST(CSVReportTest, FieldQuotingAndFormulaGuard)
{
    // A comma, a quote, a line feed or a lone carriage return calls for quotes; a tab does not.
    const QList<std::pair<QString, QString>> quoting{
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QStringLiteral("lone\rreturn"), QStringLiteral("\"lone\rreturn\"")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\there")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto &[value, written] : quoting)
        EXPECT_EQ(csvField(value), written) << qPrintable(value);

    // Only the first character counts, so "a=b" stays as it is.
    const QList<std::pair<QString, QString>> guard{
        {QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)")}, {QStringLiteral("@name"), QStringLiteral("'@name")}, {QStringLiteral("+1"), QStringLiteral("'+1")}, {QStringLiteral("-abc"), QStringLiteral("'-abc")},
        {QStringLiteral("\tindent"), QStringLiteral("'\tindent")}, {QStringLiteral("\rstart"), QStringLiteral("'\rstart")}, {QStringLiteral("name"), QStringLiteral("name")}, {QStringLiteral("a=b"), QStringLiteral("a=b")}, {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto &[value, written] : guard)
        EXPECT_EQ(CSVLogger::formulaGuard(value), written) << qPrintable(value);
}

TEST(CSVReportTest, PythonReadsThirteenFieldsFromHostileValues)
{
    MatchedSource hostile;
    hostile.displayName = QStringLiteral("=SUM(A1)");
    hostile.fullTitle = QStringLiteral("say \"cheese\"");
    hostile.sourceURL = QStringLiteral("https://example.org/a,b");
    hostile.videoId = QStringLiteral("-abc");
    hostile.filename = QStringLiteral("x.mov");
    hostile.label = QStringLiteral("one, two");
    hostile.timelineAppearances = {{24, 48}};
    MatchedSource lineFeed = hostile;
    lineFeed.displayName = QStringLiteral("plain");
    lineFeed.fullTitle = QStringLiteral("first\nsecond");
    MatchedSource carriageReturn = hostile;
    carriageReturn.displayName = QStringLiteral("\tindent");
    carriageReturn.fullTitle = QStringLiteral("first\rsecond");
    carriageReturn.originalSource = ReportFixture::record(SourceCategory::TV, QStringLiteral("A, B"), QStringLiteral("+1"));
    ReportState state;
    state.result.sources = {hostile, lineFeed};
    state.result.audioSources = {carriageReturn};
    state.result.stockSources = {hostile};

    const auto rows = readWithPython(csvReport(state));
    if (!rows)
        GTEST_SKIP() << "python3 is not installed";
    // The header and four rows. An unquoted line break inside a title would add to the count.
    ASSERT_EQ(rows->size(), 5);
    for (const QStringList &row : *rows)
        EXPECT_EQ(row.size(), 13) << qPrintable(row.join(u'|'));
    EXPECT_EQ(rows->at(0).join(u','), header);
    // Frame 24 comes out as 00:00:01:00, one second at 24 frames a second.
    EXPECT_EQ(rows->at(1),
              (QStringList{QStringLiteral("'=SUM(A1)"), QStringLiteral("say \"cheese\""), QStringLiteral("https://example.org/a,b"), QStringLiteral("'-abc"), QStringLiteral("x.mov"), QStringLiteral(""), QStringLiteral("one, two"),
                           QStringLiteral("1"), QStringLiteral("00:00:01:00"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("filename")}));
    EXPECT_EQ(rows->at(2).value(1), QStringLiteral("first\nsecond"));
    // Audio sources follow the ordinary ones, and stock sources come last.
    EXPECT_EQ(rows->at(3).mid(0, 2), (QStringList{QStringLiteral("'\tindent"), QStringLiteral("first\rsecond")}));
    EXPECT_EQ(rows->at(3).mid(9, 3), (QStringList{QStringLiteral("A, B"), QStringLiteral("'+1"), QStringLiteral("TV")}));
    // The stock row has no id, although its source carries "-abc".
    EXPECT_EQ(rows->at(4).value(3), QString());
}
