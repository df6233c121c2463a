// The whole-log readers parse the file's bytes; these tests hold them to the results of the
// text-based reading they replaced: decode the file, split it into lines, trim, parseRow.
#include "CSVLogFixture.h"

#include "core/records/Library.h"
#include "core/records/CSVLogScan.h"
#include "core/records/HistoryEntries.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"
#include "core/timeline/LogIndex.h"

#include <QMap>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

class CSVLogScanTest : public CSVLogFixture
{};

// readEntries over decoded text: invalid bytes read as replacement characters (as the history
// reads them), the first line that is not blank the header when it reads as one.
QList<LoggedRow> readEntriesOfText(const QByteArray &log, bool firstOfIdOnly = true)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(log);
    const QStringList lines = text.mid(CSVLogger::rowsStart(text)).split(u'\n');
    const LogColumns columns = LogColumns::ofLog(log);
    QList<LoggedRow> rows;
    QSet<QString> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = CSVLogger::parseRow(line, columns).fields();
        if (fields.size() < 7)
            continue;
        const QString id = fields.at(6).trimmed();
        if (firstOfIdOnly && !id.isEmpty()) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
        }
        rows.append(LoggedRow::fromFields(fields));
    }
    return rows;
}

// The history rows over decoded text, newest first: invalid bytes read as replacement
// characters, a header only as the first non-blank line, when it reads as one. (The logs below never log one file
// twice, so nothing folds.)
QList<QStringList> historyRowsOfText(const QByteArray &log)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(log);
    const LogColumns columns = LogColumns::ofLog(log);
    QList<QStringList> rows;
    bool first = true;
    for (const QStringView piece : QStringView(text).split(u'\n')) {
        const QString line = piece.trimmed().toString();
        if (line.isEmpty())
            continue;
        const bool isHeader = first && CSVLogger::isHeaderLine(line.toUtf8());
        first = false;
        if (isHeader)
            continue;
        const QStringList fields = CSVLogger::parseRow(line, columns).fields();
        if (fields.size() >= 8)
            rows.prepend(fields);
    }
    return rows;
}

// The lines of a log's decoded text, trimmed: invalid bytes read as replacement characters.
QStringList linesOfText(const QByteArray &log)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QStringList lines = QString(decoder.decode(log)).split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

// The labels over decoded text: of every row of nine fields or more, sorted, each once.
QStringList labelsOfText(const QByteArray &log)
{
    QSet<QString> labels;
    for (const LoggedRow &row : readEntriesOfText(log, false)) {
        if (row.holds(CSVLogger::columnIndex(CSVLogger::Column::ProjectTag)))
            labels.insert(HistoryEntries::labelOf(row.row.projectTag));
    }
    labels.remove(QString());
    QStringList sorted(labels.begin(), labels.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// One entry of the log index as matching sees it: the row, its place, and the columns it holds.
struct IndexedRow
{
    LoggedRow row;
    qsizetype order = 0;
    QList<bool> held;
    bool operator==(const IndexedRow &) const = default;
};

QList<bool> heldColumns(const std::function<bool(CSVLogger::Column)> &holds)
{
    QList<bool> held;
    for (int i = 0; i < CSVLogger::columnCount; ++i)
        held.append(holds(static_cast<CSVLogger::Column>(i)));
    return held;
}

// The timeline's log index over decoded text: the first line that is not blank is the header when
// it reads as one, every row is placed by the header's columns, guards are removed from what
// matching shows, and of rows sharing an id the later one stands. A row's place counts the lines
// after the first, blank ones included, and before the header.
QMap<QString, IndexedRow> logIndexOfText(const QByteArray &log)
{
    using CSVLogger::Column;
    QMap<QString, IndexedRow> index;
    LogColumns columns;
    bool headerOpen = true;
    qsizetype next = 1;
    for (const QString &line : linesOfText(log)) {
        if (headerOpen && !line.isEmpty()) {
            headerOpen = false;
            if (CSVLogger::isHeaderLine(line.toUtf8())) {
                columns = LogColumns::ofHeaderLine(line.toUtf8());
                continue;
            }
        }
        const qsizetype order = next++;
        if (line.isEmpty() || !columns.namesVideoId())
            continue;
        const QStringList fields = CSVLogger::parseRow(line, columns).fields();
        LoggedRow row = columns.row(fields);
        if (!columns.held(Column::VideoId, fields.size()) || row.row.videoId.isEmpty())
            continue;
        row.row.displayName = CSVLogger::unguard(row.row.displayName);
        row.row.title = CSVLogger::unguard(row.row.title);
        row.row.projectTag = CSVLogger::unguard(row.row.projectTag);
        row.row.filename = CSVLogger::unguardFilename(row.row.filename);
        const qsizetype count = fields.size();
        index.insert(row.row.videoId,
                     {row, order, heldColumns([&](Column c) { return columns.held(c, count); })});
    }
    return index;
}

QMap<QString, IndexedRow> indexed(const LogIndex &index)
{
    QMap<QString, IndexedRow> rows;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const LogIndexRow &row = it.value();
        rows.insert(it.key(), {row.logged(), row.order(), heldColumns([&](CSVLogger::Column c) { return row.holds(c); })});
    }
    return rows;
}

QStringList shownFields(const HistoryEntry &e)
{
    return {e.date, e.username, e.displayName, e.title, e.url, e.uploadDate, e.videoId, e.filename,
            e.projectTag, e.sha256};
}

QStringList expectedShownFields(const QStringList &fields)
{
    QStringList shown = fields.mid(0, 8);
    shown << fields.value(8).trimmed() << fields.value(9).trimmed();
    return shown;
}

// A line's text as the whole file's decoder gives it: a byte order mark stays unless it opens
// the file.
QString lineText(QByteArrayView line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(line);
}

QByteArray row(const QByteArray &id, const QByteArray &title = "title")
{
    return "2024-01-01 10:00,maker,\"Maker\",\"" + title + "\",\"https://www.youtube.com/watch?v=" + id
        + "\",20240101," + id + ",\"" + id + ".mp4\",label," + id + "sum\n";
}

// `log` followed by rows (a title stretched to fit) so that its next line starts at byte `at`.
QByteArray endLineBefore(QByteArray log, qsizetype at)
{
    while (log.size() + 1024 < at)
        log += row("p" + QByteArray::number(log.size()));
    const QByteArray id = "f" + QByteArray::number(at);
    const QByteArray shortest = row(id, "");
    if (log.size() + shortest.size() > at)
        qFatal("no room to fill up to byte %lld", qlonglong(at));
    return log + row(id, QByteArray(at - log.size() - shortest.size(), 't'));
}

} // namespace

TEST(CSVLogScan, SplitsBytesLikeParseRow)
{
    const char *const lines[] = {
        "",
        ",",
        "a,",
        ",,",
        "\"\"",
        "\"",
        "a,\"b,c\",d",
        "\"x\"\"y\"",
        "ab\"\"",
        "a\"b\"c,d\"e,f\"g", // quotes inside a field toggle and are dropped
        "a,\"b,c",           // an unclosed quote runs to the end
        "\"'=x\",\"a\"\"b\"\"c\",\"\"\"\",\"q\"\"\"\"r\",\"s\"t\"u\"",
        "\"\"\"lead\",\"trail\"\"\",mid\"\"dle,\"two\"\"\",\"runs\"\"\"",
        "caf\xC3\xA9,\"\xE5\x8C\x97\xE4\xBA\xAC, \xF0\x9F\x8C\x8A\",\xC2\xA0pad\xC2\xA0",
        "\xEF\xBB\xBF" "bom,\"\xEF\xBB\xBF" "quoted\",x\xEF\xBB\xBFy",
        // The first and last characters of two and three bytes, either side of the surrogates, a
        // run of ASCII after them, and one of four bytes before more.
        "\xC2\x80\xDF\xBF" "abcdefghijklmnopq" "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF" "r,h,D,"
        "t\xC3\xA9" "0123456789abcdefg" "\xF0\x90\x80\x80\xC3\xA9" "z\xF4\x8F\xBF\xBF",
        "d,h,\"D\",\"T\",\"u\",20240101,id1,\"f.mp4\",'=lab,abc",
        "2024-01-02 03:04,h,\"D\",\"T\",\"u\",20240101,id1,\"f.mp4\",Smith, John,abc",
        "2024-01-02 03:04,a,b,\"D\",\"T\",\"u\",20240101,id1,\"f.mp4\",,",
        "2024-01-02 03:04,h,\"D\",\"T\",\"u\",,x,y,\"\",lab,",
        "2024-01-02 03:04,a,b,\"D\",\"T\",\"u\",20240101,id1,\"f.mp4\",\"l,m\",abc",
        "a,b,c,d,e,f,g,h,i,j,k",
        "a,\"b\"\"c\",d,e,f,g,h,\"i\"\"j\",k,l,\"m,n\"",
        // More fields than a row of the log holds, quoted and not, empty and doubled, past them.
        "a,\"b\",,\"\",e,f,g,h,i,j,k,\"l,m\",n,\"o\"\"p\",q\"r\",,\"s\"",
    };
    CSVLogger::detail::RowReader reader;
    // Twice through one reader: the second pass meets every repeated value again.
    for (int pass = 0; pass < 2; ++pass) {
        for (const char *line : lines) {
            QStringList fields{QStringLiteral("left over")};
            reader.parse(QByteArrayView(line), fields);
            EXPECT_EQ(fields, CSVLogger::parseRow(lineText(line)).fields()) << line;
        }
    }
}

// The byte form of trim gives what QString's trim gives (and, with quotes, what trimming quotes
// and white space by turns gives): at either end ASCII that stays, blank, a quote, and white
// space beyond ASCII.
TEST(CSVLogScan, TrimsBytesLikeTheText)
{
    const char *const texts[] = {
        "", "a", " ", "\"", "abc", " abc", "abc ", "\tabc\r\n", "\x0B" "a b" "\x0C", "\x7F" "a" "\x7F",
        "\"abc\"", " \"abc\" ", "\" \"abc", "a\"", "\xC2\xA0" "pad" "\xC2\xA0", "caf\xC3\xA9",
        "\xC3\xA9t\xC3\xA9", "\xE3\x80\x80" "\xE5\x8C\x97" "\xE3\x80\x80", "\xE2\x80\xA8" "x" "\xE2\x80\x83",
        "\xF0\x9F\x8C\x8A", "\"\xC2\xA0\"x\" ",
    };
    const auto bothTrimmed = [](QString text) {
        for (;;) {
            const QString before = text;
            text = text.trimmed();
            while (text.startsWith(u'"'))
                text.remove(0, 1);
            while (text.endsWith(u'"'))
                text.chop(1);
            if (text == before)
                return text;
        }
    };
    for (const char *text : texts) {
        const QString decoded = QString::fromUtf8(text);
        EXPECT_EQ(QString::fromUtf8(CSVLogger::trimmedUtf8(QByteArrayView(text))), decoded.trimmed()) << text;
        EXPECT_EQ(QString::fromUtf8(CSVLogger::trimmedUtf8(QByteArrayView(text), true)), bothTrimmed(decoded))
            << text;
    }
}

TEST_F(CSVLogScanTest, ReadersGiveWhatTheDecodedTextGives)
{
    const QByteArray header(kHeader);
    QByteArray manyRows;
    for (int i = 0; i < 4000; ++i)
        manyRows += row("m" + QByteArray::number(i), "row " + QByteArray::number(i) + ", \"\"quoted\"\"");
    const char nulRow[] = "d,u,U,nul\0byte,https://a.example/x,NA,idn,n.mp4,,\n";
    const QByteArray nul(nulRow, sizeof nulRow - 1);
    struct Case
    {
        const char *what;
        QByteArray log;
        // The history folds the rows of one file into one entry, which the history rows of the
        // text here do not: a log that repeats files is held to the other readers only.
        bool history = true;
    };
    const Case cases[] = {
        {"an empty file", ""},
        {"only blank lines", "\n \n\t\r\n"},
        {"no header", row("a") + row("b")},
        {"a byte order mark before the header", "\xEF\xBB\xBF" + header + row("a")},
        {"a byte order mark before a first data row", "\xEF\xBB\xBF" + row("a") + row("b")},
        {"two byte order marks: the second is text, before a header", "\xEF\xBB\xBF\xEF\xBB\xBF" + header + row("a")},
        {"half a byte order mark", "\xEF\xBB" + header + row("a")},
        {"fields that start with a byte order mark",
         header + "d,u,\"\xEF\xBB\xBFname\",\xEF\xBB\xBFtitle,https://a.example/x,NA,id1,f.mp4,\xEF\xBB\xBF,\n"},
        {"white space beyond ASCII around lines",
         header + "\xC2\xA0\xE3\x80\x80" + row("a").chopped(1) + "\xE2\x80\xA8\xC2\x85\t\v\f\r\n"
             + "\xE2\x80\x83\n" + row("b")},
        {"white space beyond ASCII inside a line", header + "\xC2\xA0" "d,u\xC2\xA0,U,\xE3\x80\x80t,"
                                                   "https://a.example/x,NA,\xC2\xA0id,f.mp4,\xC2\xA0lab\xC2\xA0,x\n"},
        {"an invalid byte in a row", header + row("a") + "d,u,U,bad \xFF title,https://a.example/x,NA,id2,g.mp4,,\n"
                                         + row("c")},
        {"an unfinished sequence before a line feed", header + "d,u,U,cut,https://a.example/x,NA,id3,h.mp4,,\xE2\x82\n"
                                                          + row("b")},
        {"an unfinished sequence before a comma", header + "d,u,U,cut \xE2\x82,https://a.example/x,NA,id4,i.mp4,,\n"},
        {"an unfinished sequence at the end of the file",
         header + row("a") + "d,u,U,t,https://a.example/x,NA,id5,j.mp4,,\xF0\x9F\x8C"},
        {"an overlong form of two bytes", header + "d,u,U,\xC0\xAF,https://a.example/x,NA,id6,k.mp4,,\n"},
        {"an overlong form of three bytes", header + "d,u,U,\xE0\x9F\xBF,https://a.example/x,NA,id6,k.mp4,,\n"},
        {"a surrogate", header + "d,u,U,\xED\xA0\x80,https://a.example/x,NA,id7,l.mp4,,\n"},
        {"a code point past U+10FFFF", header + "d,u,U,\xF4\x90\x80\x80,https://a.example/x,NA,id8,m.mp4,,\n"},
        {"an invalid line that is blank but for its invalid byte", header + row("a") + " \xFF \n" + row("b")},
        {"carriage returns and no final line feed", header + row("a").chopped(1) + "\r\n" + row("b").chopped(1)},
        {"a NUL byte", header + nul},
        {"a row with no text but in columns that repeat", header + row("a") + ",u,U,,,NA,,,,\n" + row("b")},
        {"a header that is not on the first line", "\n" + header + row("a") + header},
        {"rows of earlier versions",
         header + "2024-01-02 03:04,a,b,\"D\",\"T\",\"u\",20240101,id1,\"f.mp4\",Smith, John,abc\n"
             + "2024-01-02 03:04,h,\"D\",\"T\",\"u\",,x,y,\"\",lab,\n" + "a,b,c,d,e,f,g,h,i,j,k\n"},
        {"rows that repeat an id",
         header + row("a") + "d,u,U,again,https://a.example/x,NA, a ,other.mp4,,\n" + row("b")},
        {"rows across read blocks, and a line longer than one",
         header + manyRows + row("long", QByteArray(300 * 1024, 'x')) + row("last").chopped(1)},
    };
    // A large log is read in parts of 512 KiB on several threads: lines that meet, start at, or
    // cross where parts meet, and the header after a first part that is blank throughout.
    // The rows where parts meet are keyed by UUIDs: the history keeps every row of those, so a row
    // read by both parts would show twice.
    const qsizetype part = 512 * 1024;
    const auto uuidRow = [](char digit) { return row("00000000-0000-4000-8000-00000000000" + QByteArray(1, digit)); };
    const QByteArray invalid = "d,u,U,bad \xFF,https://a.example/x,NA,idx,x.mp4,,\n";
    const Case parts[] = {
        {"a large log: a line ends where a part ends",
         endLineBefore(endLineBefore("\xEF\xBB\xBF" + header, part) + uuidRow('a'), 2 * part) + uuidRow('b')},
        {"a large log: a line starts one byte into a part",
         endLineBefore(endLineBefore(header, part + 1) + uuidRow('c'), 2 * part + 1) + uuidRow('d').chopped(1)},
        {"a large log: a blank line and an invalid one at a part's start",
         endLineBefore(endLineBefore(header, part) + "\n" + invalid, 2 * part - 1) + "\r\n" + uuidRow('e')
             + " \xFF \n" + row("e").chopped(1) + "\r"},
        {"a large log: a line longer than a part",
         endLineBefore(header + manyRows + row("long", QByteArray(3 * part, 'x')), 5 * part) + row("last").chopped(1)},
        {"a large log: the header after a blank first part",
         endLineBefore(QByteArray(part + 7, '\n') + " \n" + header, 3 * part) + header},
        {"a large log: no header, and a first part of one row", endLineBefore(row("x", QByteArray(part, 'y')), 3 * part)},
    };
    // A later version's header names columns after the ten, and its rows of more than ten fields
    // stand as they are; a header that moves columns places the index's fields by their names.
    const QByteArray laterHeader = header.trimmed() + ",rating\n";
    const auto laterRows = [](const QByteArray &id) {
        return "d,u,U,t,https://a.example/x,NA,later" + id + ",later-l" + id + ".mp4,lab,sum,5\n"
            + "d,u,U,t,https://a.example/x,NA,split" + id + ",later-s" + id + ".mp4,Smith, John,sum,5\n";
    };
    const QByteArray movedHeader = "video_id,download_date,username,display_name,title,url,upload_date,filename\n";
    const auto movedRows = [](const QByteArray &id) {
        return "moved" + id + ",d,u,U,'=t,https://a.example/x,NA,moved-" + id + ".mp4\nshort" + id + ",d,u\n,,x\n";
    };
    const auto splitRow = [](const QByteArray &id) {
        return "2024-01-02 03:04,h,\"D\",\"T\",\"u\",20240101,split" + id + ",\"split-" + id + ".mp4\",Smith, John,abc\n";
    };
    const Case headers[] = {
        {"a later version's header", laterHeader + laterRows("1") + row("a")},
        {"a header that moves columns", movedHeader + movedRows("1")},
        {"a large log of a later version",
         endLineBefore(laterHeader + laterRows("1"), part) + laterRows("2") + manyRows + laterRows("3")},
        {"a large log whose header moves columns",
         endLineBefore(movedHeader + movedRows("1"), part) + movedRows("2") + manyRows + movedRows("3")},
        {"a large log: a row split at a comma where parts meet",
         endLineBefore(endLineBefore(header, part) + splitRow("1"), 2 * part - 3) + splitRow("2") + row("s")
             + splitRow("3")},
    };
    // Rows of one id within a part and in parts read on other threads (the later one stands), rows
    // cut short, and texts behind the formula guard.
    const auto guardedRow = [](const QByteArray &id, const QByteArray &n) {
        return "2024-01-02 03:04,'@h,\"'=D" + n + "\",\"'+T" + n + "\",\"https://a.example/" + n + "\",NA," + id
            + ",\"'-" + n + ".mp4\",\"'@lab" + n + "\",sum\n";
    };
    const Case repeats[] = {
        {"a large log: ids repeated within parts and across them",
         endLineBefore(header + guardedRow("dup", "1") + guardedRow("dup", "2") + "d,u,U,t,https://a.example/x,NA,cut\n",
                       part)
             + guardedRow("dup", "3") + "d,u,U,t,https://a.example/x\n" + manyRows + guardedRow("cut", "4")
             + row("m5", "again") + manyRows + guardedRow("dup", "5") + "d,u,U,t,https://a.example/x,NA,dup\n"
             + guardedRow("dup", "6").chopped(1),
         false},
    };
    // Fields are split and widened sixteen bytes at a time: commas, quotes, characters beyond
    // ASCII and byte order marks just before, at and after such a step, in every column.
    QByteArray steps = header;
    for (int k = 12; k <= 36; ++k) {
        const QByteArray run(k, 'a');
        const QByteArray n = QByteArray::number(k);
        steps += run + "," + run + "\xC3\xA9," + "\"" + run + "\"\"q\"," + run + "\xE2\x82\xAC" + run + ","
            + "https://a.example/" + run + ",\xEF\xBB\xBF" + run + ",step" + n + ",\"" + run + "," + run + ".mp4\","
            + run + "\xEF\xBB\xBF" + n + "," + run + "\xF0\x9F\x98\x80\n";
    }
    // Values of the columns that repeat, met by several threads: many distinct ones, ones that
    // differ only in their last byte or their length, the same bytes in different columns; and
    // sites met by several threads.
    // Readers of a small log decode each such value as it comes; those of a larger one remember
    // them, once a log is past the size from which that pays.
    const auto repeatedValues = [&header](int rows, int titleBytes) {
        QByteArray repeated = header;
        for (int i = 0; i < rows; ++i) {
            const QByteArray a = QByteArray::number(i % 2500);
            const QByteArray b = QByteArray::number(i % 1700);
            repeated += "2024-01-02 03:04,maker" + a + ",\"Maker " + b + " \xC3\x98\",t" + QByteArray::number(i)
                + QByteArray(titleBytes, 'x')
                + (i % 7 == 0 ? ",https://www.youtube.com/watch?v="
                              : ",https://site" + QByteArray::number(i % 300) + ".example/")
                + QByteArray::number(i) + ",20" + QByteArray::number(10 + i % 13) + "-0" + QByteArray::number(1 + i % 9)
                + "-1" + QByteArray::number(i % 10) + ",rep" + QByteArray::number(i) + ",r" + QByteArray::number(i)
                + ".mp4,"
                + QByteArray(1 + i % 40, 'p') + (i % 3 == 0 ? "maker" + a : QByteArray()) + ",sum\n";
        }
        return repeated;
    };
    const QByteArray remembered = repeatedValues(12000, 250);
    ASSERT_GT(remembered.size(), CSVLogger::detail::rememberedValuesFromBytes);
    const Case shapes[] = {
        {"fields around every sixteenth byte", steps},
        {"a large log of many distinct repeated values", repeatedValues(12000, 0)},
        {"a log of many distinct repeated values past the size from which they are remembered", remembered},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(shapes), std::end(shapes));
    all.insert(all.end(), std::begin(repeats), std::end(repeats));
    all.insert(all.end(), std::begin(parts), std::end(parts));
    all.insert(all.end(), std::begin(headers), std::end(headers));
    for (const Case &c : all) {
        writeLog(c.log);
        const QList<LoggedRow> kept = readEntriesOfText(c.log);
        EXPECT_EQ(library().log().readEntries(), kept) << c.what;
        EXPECT_EQ(CSVLogger::detail::countEntries(library().logPath()), kept.size()) << c.what;
        EXPECT_EQ(library().log().existingTags(), labelsOfText(c.log)) << c.what;
        AnalysisContext analysis;
        analysis.logPath = library().logPath();
        EXPECT_EQ(indexed(TimelineAnalysis::loadHistory(analysis)), logIndexOfText(c.log)) << c.what;
        if (!c.history)
            continue;

        const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
        const QList<QStringList> expected = historyRowsOfText(c.log);
        ASSERT_EQ(entries.size(), expected.size()) << c.what;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(shownFields(entries.at(i)), expectedShownFields(expected.at(i))) << c.what << " " << i;
            EXPECT_EQ(entries.at(i).platform, HistoryEntries::derivePlatform(entries.at(i).url)) << c.what;
        }
    }
}

// One load works out the platform once per site; every address must still get what
// derivePlatform gives for it, whatever follows the site.
TEST_F(CSVLogScanTest, EveryEntryGetsThePlatformOfItsAddress)
{
    const char *const urls[] = {
        "https://www.youtube.com/watch?v=1",
        "https://www.youtube.com?v=2",
        "https://www.youtube.com#t=3",
        "https://www.youtube.com",
        "https://www.youtube.com/ spaces %zz \xC3\xBC [x]:y//z",
        "https://clips.example.org/%zz",
        "https://clips.example.org/ok",
        "https://bad host.example/a",
        "https://bad host.example/b",
        "http://user:pw@Host.Example:8080/a",
        "http://user:pw@Host.Example:8080?b",
        "https://media.example.com:99999/a",
        "https://media.example.com:99999/b",
        "https://media.example.com:8080/c",
        "https://[::1]/a",
        "https://[::1/a",
        "http:///path",
        "http://",
        "http:/single/slash",
        "httpx://vimeo.com/1",
        "http+x://vimeo.com/2",
        "http?://vimeo.com/3",
        "HTTPS://www.youtube.com/watch?v=4",
        "wapo clip",
        "https://res.cloudinary.com/brandone/video/a.mp4",
        "https://res.cloudinary.com/brandtwo/video/b.mp4",
        "https://x.com/u/status/1",
        "https://twitter.com/u/status/2",
    };
    QByteArray log(kHeader);
    for (qsizetype i = 0; i < qsizetype(std::size(urls)); ++i) {
        log += "d,u,U,t,\"" + QByteArray(urls[i]) + "\",NA,id" + QByteArray::number(i) + ",f"
            + QByteArray::number(i) + ".mp4,,\n";
    }
    writeLog(log);
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), qsizetype(std::size(urls)));
    for (const HistoryEntry &entry : entries)
        EXPECT_EQ(entry.platform, HistoryEntries::derivePlatform(entry.url)) << entry.url.toStdString();
}

TEST_F(CSVLogScanTest, EveryEntryOfALoadHasItsOwnRandomId)
{
    QByteArray log(kHeader);
    for (int i = 0; i < 3000; ++i)
        log += row("r" + QByteArray::number(i));
    writeLog(log);
    QSet<QUuid> ids;
    for (const HistoryEntry &entry : HistoryEntries::loadEntriesFrom(library().logPath())) {
        EXPECT_EQ(entry.id.version(), QUuid::Random);
        EXPECT_EQ(entry.id.variant(), QUuid::DCE);
        ids.insert(entry.id);
    }
    EXPECT_EQ(ids.size(), 3000);
}

// Lines are checked for UTF-8 sixteen or thirty-two bytes at a time: every sequence, right or
// wrong, gets the verdict of Qt's decoder wherever it falls among those bytes, across the two
// halves of thirty-two and across two such runs, cut short at a line's end too.
TEST_F(CSVLogScanTest, EverySequenceGetsTheDecodersVerdictWhereverItFalls)
{
    const QByteArray sequences[] = {
        // Right: two, three and four bytes, at the edges of what each may be.
        "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        // Wrong: cut short, overlong, surrogates, past U+10FFFF, stray continuations, no lead.
        "\xC3", "\xE2\x82", "\xF0\x9F\x8C", "\xC0\xAF", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\x80",
        "\xBF", "\xFE", "\xFF", "\xC3\xA9\xA9", "\xE2\x82\xAC\x80", "\xE2\x28\xA1", "\xF0\x9F\x8C\x41"};
    for (const QByteArray &sequence : sequences) {
        for (int at = 0; at < 40; ++at) {
            for (const QByteArray &after : {QByteArray(",tail,x\n"), QByteArray("\n")}) {
                const QByteArray log = QByteArray(kHeader) + QByteArray(at, 'a') + sequence + after;
                QStringDecoder decoder(QStringDecoder::Utf8);
                const QString text = decoder.decode(log);
                const bool valid = !decoder.hasError();
                const bool read = CSVLogger::detail::forEachLine(writeLog(log), CSVLogger::detail::BadUtf8::Refuse,
                                                                 [](QByteArrayView, qsizetype) {});
                EXPECT_EQ(read, valid) << sequence.toHex().constData() << " after " << at << " bytes";
            }
        }
    }
}
