/*
 * Pins the text format of the download log at its lowest level, where a row is one line of
 * comma-separated fields. Raw lines go through the splitter and the row parser, single values go
 * through the cell encoders, and whole rows are written and read back to show that both directions
 * agree. Older rows with stray commas and rows cut short are read as well, since a log can hold
 * them. The last test covers how a stored UTC time is shown in local time. Most tests are tables
 * of input and expected result, so a new format rule usually means a new table entry.
 */
#include "core/records/CSVLogger.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

using namespace CSVLogger;

namespace {

// One raw line with the fields it must yield. The splitter test and the older-rows test share it,
// but the second runs the line through parseRow, which may also join fields.
struct SplitCase
{
    const char *line;
    QStringList fields;
};

} // namespace

// Covers the splitter alone, which removes quoting but knows nothing of columns. A leading formula
// guard therefore stays in the field, as '=x shows.
TEST(CSVLogFormat, SplitsLinesLikeTheLogWritesThem)
{
    // Each comma outside quotes adds one field, so "a," gives two, ",," gives three and an empty
    // line still gives one empty field. Inside quotes a doubled quote stands for one, while the
    // pair in ab"" opens and closes an empty quoted stretch and adds nothing.
    const SplitCase cases[] = {
        {R"(a,"b,c",d)", {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")}},
        {R"("x""y")", {QStringLiteral("x\"y")}},
        {R"(ab"")", {QStringLiteral("ab")}},
        {"", {QStringLiteral("")}},
        {"a,", {QStringLiteral("a"), QStringLiteral("")}},
        {",,", {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {R"(a,"b,c)", {QStringLiteral("a"), QStringLiteral("b,c")}}, // an unclosed quote runs to the end
        {R"("'=x","a""b""c")", {QStringLiteral("'=x"), QStringLiteral("a\"b\"c")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCSVLine(QString::fromUtf8(c.line)), c.fields) << c.line;
}

TEST(CSVLogFormat, ColumnEncodings)
{
    struct Case
    {
        // A pointer to the encoder under test, so that one table can drive all four and set their
        // differences side by side.
        QString (*encode)(const QString &);
        QString value;
        QString stored;
    };
    // Guarding comes before quoting: =x,y first becomes '=x,y and is then quoted because of its
    // comma, which leaves the apostrophe inside the quotes. A CR LF pair counts as one break and
    // gives one space. U+007F is kept by csvQuote although U+0007 is dropped, and encodeRaw keeps
    // even U+0007 when nothing else calls for quoting.
    const Case cases[] = {
        // The formula guard, on its own.
        {formulaGuard, QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)")},
        {formulaGuard, QStringLiteral("+1"), QStringLiteral("'+1")},
        {formulaGuard, QStringLiteral("-5 degrees"), QStringLiteral("'-5 degrees")},
        {formulaGuard, QStringLiteral("@handle"), QStringLiteral("'@handle")},
        {formulaGuard, QStringLiteral(""), QStringLiteral("")},
        {formulaGuard, QStringLiteral("a=b"), QStringLiteral("a=b")},
        // Always quoted: line breaks flattened, control characters other than TAB dropped.
        {csvQuote, QStringLiteral(""), QStringLiteral("\"\"")},
        {csvQuote, QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("\"a b c d\"")},
        {csvQuote, QStringLiteral("x\u0007y\tz\u007f"), QStringLiteral("\"xy\tz\u007f\"")},
        {csvQuote, QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        // Raw: quoted only when a comma, a quote or a line break would break the row.
        {encodeRaw, QStringLiteral("plain"), QStringLiteral("plain")},
        {encodeRaw, QStringLiteral("-5"), QStringLiteral("-5")},
        {encodeRaw, QStringLiteral(""), QStringLiteral("")},
        {encodeRaw, QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {encodeRaw, QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {encodeRaw, QStringLiteral("a\nb"), QStringLiteral("\"a b\"")},
        {encodeRaw, QStringLiteral("bell\u0007"), QStringLiteral("bell\u0007")},
        // Guarded, quoted only when needed.
        {encodeGuarded, QStringLiteral("=x"), QStringLiteral("'=x")},
        {encodeGuarded, QStringLiteral("=x,y"), QStringLiteral("\"'=x,y\"")},
        // Guarded and always quoted.
        {encodeGuardedQuoted, QStringLiteral("-5 degrees"), QStringLiteral("\"'-5 degrees\"")},
        {encodeGuardedQuoted, QStringLiteral("a\nb \"c\""), QStringLiteral("\"a b \"\"c\"\"\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.encode(c.value), c.stored) << c.value.toStdString();
}

TEST(CSVLogFormat, EveryFreeTextColumnSurvivesARoundTrip)
{
    // What each tricky value reads back as: line breaks become spaces (a row is one line).
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("a,b"), QStringLiteral("a,b")},
        {QStringLiteral("say \"hi\", then go"), QStringLiteral("say \"hi\", then go")},
        {QStringLiteral("two\nlines"), QStringLiteral("two lines")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral(","), QStringLiteral(",")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    const QList<Column> columns = {Column::Username, Column::DisplayName, Column::Title,
                                   Column::Url, Column::UploadDate, Column::VideoId,
                                   Column::Filename, Column::ProjectTag, Column::Sha256};
    for (const Column column : columns) {
        for (const auto &[value, readBack] : values) {
            // The other columns hold a harmless "v", so a comma or quote that escapes its cell
            // shows up as a wrong field count or a shifted value.
            QStringList row(columnCount, QStringLiteral("v"));
            row[columnIndex(column)] = value;
            const LoggedRow parsed = parseRow(formatRow(LoggedRow::fromFields(row)));
            const QStringList fields = parsed.fields();
            // A fatal check, because the lookup by column index below needs a full set of fields.
            ASSERT_EQ(fields.size(), columnCount) << columnIndex(column) << " " << value.toStdString();
            EXPECT_EQ(fields.at(columnIndex(column)), readBack) << columnIndex(column);
            // An edited row is written by a different formatter, which must read back to an equal
            // row. The comparison starts from the parsed row, whose line breaks are already
            // spaces, so nothing more may change.
            EXPECT_EQ(parseRow(formatEditedRow(parsed)), parsed) << columnIndex(column);
        }
    }
}

// A row has ten columns, so one unquoted comma inside a value gives eleven fields. parseRow must
// find the split value and join it again, or every later column would be read one place off.
TEST(CSVLogFormat, RowsOfEarlierVersionsReadIntoTheirColumns)
{
    // In the second case the splitter yields "Smith" and " John" as separate fields; joining them
    // with the comma restores "Smith, John" and moves abc back to the checksum. The guard in '=lab
    // is still there after parsing, so removing it is left to later readers.
    const SplitCase cases[] = {
        // Unquoted handle, upload date, video id and label, as every earlier row was written.
        {R"(2024-01-02 03:04,h,"D","T","u",20240101,id1,"f.mp4",'=lab,abc)",
         {QStringLiteral("2024-01-02 03:04"), QStringLiteral("h"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("u"), QStringLiteral("20240101"), QStringLiteral("id1"), QStringLiteral("f.mp4"), QStringLiteral("'=lab"), QStringLiteral("abc")}},
        // A comma in the label pushed the checksum into an eleventh field.
        {R"(2024-01-02 03:04,h,"D","T","u",20240101,id1,"f.mp4",Smith, John,abc)",
         {QStringLiteral("2024-01-02 03:04"), QStringLiteral("h"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("u"), QStringLiteral("20240101"), QStringLiteral("id1"), QStringLiteral("f.mp4"), QStringLiteral("Smith, John"), QStringLiteral("abc")}},
        // A comma in the handle.
        {R"(2024-01-02 03:04,a,b,"D","T","u",20240101,id1,"f.mp4",,)",
         {QStringLiteral("2024-01-02 03:04"), QStringLiteral("a,b"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("u"), QStringLiteral("20240101"), QStringLiteral("id1"), QStringLiteral("f.mp4"), QStringLiteral(""), QStringLiteral("")}},
        // A comma in the video id.
        {R"(2024-01-02 03:04,h,"D","T","u",,x,y,"",lab,)",
         {QStringLiteral("2024-01-02 03:04"), QStringLiteral("h"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("u"), QStringLiteral(""), QStringLiteral("x,y"), QStringLiteral(""), QStringLiteral("lab"), QStringLiteral("")}},
        // A row an earlier label edit wrote (label quoted), with a comma in its handle.
        {R"(2024-01-02 03:04,a,b,"D","T","u",20240101,id1,"f.mp4","l,m",abc)",
         {QStringLiteral("2024-01-02 03:04"), QStringLiteral("a,b"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("u"), QStringLiteral("20240101"), QStringLiteral("id1"), QStringLiteral("f.mp4"), QStringLiteral("l,m"), QStringLiteral("abc")}},
        // Eleven fields that do not fit the pattern stay as split.
        {"a,b,c,d,e,f,g,h,i,j,k", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseRow(QString::fromUtf8(c.line)).fields(), c.fields) << c.line;
}

TEST(CSVLogFormat, ReadsEachValueIntoItsNamedField)
{
    struct Case
    {
        const char *line;
        // Counts the fields the line really had, which may be fewer than the columns.
        qsizetype fieldCount;
        const char *title;
        const char *videoId;
    } const cases[] = {
        {R"(d,u,n,"Title, with, commas",url,up,theid,f,,)", 10, "Title, with, commas", "theid"},
        // A row cut short: the columns it lacks read empty and are not held.
        {"d,u,n,t,url,up", 6, "t", ""},
        {"a,b,c", 3, "", ""},
    };
    for (const Case &c : cases) {
        const LoggedRow row = parseRow(QString::fromUtf8(c.line));
        EXPECT_EQ(row.fieldCount, c.fieldCount) << c.line;
        // A column is held when its index is below the field count. With six fields the title
        // (index 3) is held and the video id (index 6) is not, which lets a caller tell a missing
        // column from an empty one.
        EXPECT_EQ(row.holds(columnIndex(Column::Title)), c.fieldCount > columnIndex(Column::Title)) << c.line;
        EXPECT_EQ(row.holds(columnIndex(Column::VideoId)), c.fieldCount > columnIndex(Column::VideoId)) << c.line;
        EXPECT_EQ(row.row.title, QString::fromUtf8(c.title)) << c.line;
        EXPECT_EQ(row.row.videoId, QString::fromUtf8(c.videoId)) << c.line;
    }
}

TEST(CSVLogFormat, DisplayDateShowsLocalTime)
{
    // POSIX zone strings count westward, so -5:30 means five and a half hours ahead of UTC. Fixing
    // the zone keeps the expected times independent of the machine, and tzset makes the C library
    // read the new value.
    qputenv("TZ", "XST-5:30");
    tzset();
    EXPECT_EQ(displayDate(QStringLiteral("2024-03-01 10:00")), QStringLiteral("2024-03-01 15:30"));
    // Only the text up to the minute counts: 22:45 plus 5:30 is 04:15 on the next day, and the
    // seconds and trailing words are dropped.
    EXPECT_EQ(displayDate(QStringLiteral("2024-03-01 22:45:10 and more")), QStringLiteral("2024-03-02 04:15"));
    // Text that is no valid date, month 13 included, comes back unconverted but cut to its first
    // 16 characters, the length of a date with hours and minutes.
    EXPECT_EQ(displayDate(QStringLiteral("not a date at all, really")), QStringLiteral("not a date at al"));
    EXPECT_EQ(displayDate(QStringLiteral("2024-13-01 10:00")), QStringLiteral("2024-13-01 10:00"));
    EXPECT_EQ(displayDate(QStringLiteral("short")), QStringLiteral("short"));
}
