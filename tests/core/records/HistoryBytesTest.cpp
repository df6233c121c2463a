// The history's load keeps each row's bytes as the log holds them. It must give exactly what
// splitting every row into texts and mapping those gave: the reference below is that mapping,
// written out as the load used to do it.
#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/LoggedFiles.h"

#include "HeldWorkers.h"
#include "TempHome.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using CSVLogger::detail::BadUtf8;

// What the texts of the log's rows give, in file order and unfolded.
struct TextReading
{
    QList<HistoryEntry> entries;
    QList<LoggedRow> rows;
    QSet<QString> labels;
};

TextReading readThroughTexts(const QString &path)
{
    TextReading reading;
    CSVLogger::detail::RowReader reader;
    QStringList fields;
    const bool read = CSVLogger::detail::forEachLine(path, BadUtf8::Replace, [&](QByteArrayView line, qsizetype index) {
        if (index == 0 || line.isEmpty())
            return;
        reader.parse(line, fields);
        if (fields.size() < 8)
            return;
        // The label list offers each label as its rows show it.
        if (fields.size() > 8 && !CSVLogger::unguard(fields.at(8).trimmed()).isEmpty())
            reading.labels.insert(CSVLogger::unguard(fields.at(8).trimmed()));
        const LoggedRow logged = LoggedRow::fromFields(fields);
        const LogRow &row = logged.row;
        reading.rows.append(logged);
        reading.entries.append({
            .date = logged.downloadDate,
            .username = row.handle,
            .displayName = CSVLogger::unguard(row.displayName),
            .title = CSVLogger::unguard(row.title),
            .url = row.url,
            .uploadDate = row.uploadDate,
            .videoId = row.videoId,
            .filename = CSVLogger::unguardFilename(row.filename),
            .platform = HistoryEntries::derivePlatform(row.url),
            .projectTag = CSVLogger::unguard(row.projectTag.trimmed()),
            .sha256 = row.sha256.trimmed(),
        });
    });
    EXPECT_TRUE(read);
    return reading;
}

QStringList textsOf(const HistoryEntry &entry)
{
    return {entry.date,    entry.username, entry.displayName, entry.title,      entry.url,   entry.uploadDate,
            entry.videoId, entry.filename, entry.platform,    entry.projectTag, entry.sha256};
}

const QByteArray kLogHeader =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

struct LogCase
{
    const char *what;
    QByteArray log;
};

// Every row names its own file (or none), so no row folds into another and the load gives them all.
const LogCase kLogCases[] = {
    {"quoted fields with doubled quotes inside",
     kLogHeader + "2024-01-01 10:00,ann,\"Ann \"\"A\"\"\",\"Say \"\"hi\"\", twice\",https://www.youtube.com/watch?v=a1,"
               "20240101,a1,\"a \"\"1\"\".mp4\",\"  tag \"\"x\"\" \",cafe\n"
               "2024-01-01 10:01,\"\",\"\"\"\",\"\"\"\"\"\",\"\",\"\",a2,\"a2.mp4\",\"\",\"\"\n"},
    {"a byte order mark at the file's start and at a field's",
     "\xEF\xBB\xBF" + kLogHeader
         + "2024-01-02 10:00,\xEF\xBB\xBFu,U,\xEF\xBB\xBFtitle,https://vimeo.com/1,NA,b1,\xEF\xBB\xBF" "b1.mp4,"
           "\xEF\xBB\xBF lab ,  \xEF\xBB\xBF" "beef\n"
           "2024-01-02 10:01,u,U,\"\xEF\xBB\xBFquoted\",https://vimeo.com/2,NA,b2,b2.mp4, \xEF\xBB\xBF,\n"},
    {"a header-less file that starts with a byte order mark",
     "\xEF\xBB\xBF" "2024-01-03 10:00,u,U,T,https://vimeo.com/3,NA,c1,c1.mp4,lab,\n"},
    {"bytes that are not UTF-8 are replaced",
     kLogHeader + "2024-01-04 10:00,u\xFF,U,bad \xC3 and \xE2\x82,https://x.com/a/status/\xFF,NA,d1,d1\xC3.mp4,"
               "lab\xFF,\xE2\x82\n"
               "2024-01-04 10:01,u,U,\xED\xA0\x80 surrogate \xF4\x90\x80\x80 beyond,https://x.com/b,NA,d2,d2.mp4,"
               "\xC0\xAF,\xF8\n"},
    {"white space beyond ASCII at a field's edges",
     kLogHeader + "2024-01-05 10:00,\xC2\xA0u\xC2\xA0,U,\xE3\x80\x80T\xE3\x80\x80,https://vimeo.com/5,NA,e1,"
               "\xE3\x80\x80" "e1.mp4\xC2\xA0,\xC2\xA0 project \xE3\x80\x80,\xE3\x80\x80" "beef\xC2\xA0\n"
               "2024-01-05 10:01,u,U,T,https://vimeo.com/6,NA,e2,e2.mp4,\xC2\x85lab\xE2\x80\xA8,"
               "\xE2\x80\x8B" "zero-width\xE2\x80\x8B\n"
               "2024-01-05 10:02,u,U,T,https://vimeo.com/7,NA,e3,e3.mp4,\xF0\x9F\x8C\x8A wave \xF0\x9F\x8C\x8A,"
               "\xEF\xBF\xBE\xEF\xBF\xBF\n"
               "2024-01-05 10:03,u,U,T,https://vimeo.com/8,NA,e4,e4.mp4,\xE2\x80\x83\xE2\x80\x8A\xE2\x80\xA9,"
               "\xE1\xA0\x8E" "mongolian\xE1\x9A\x80\n"},
    {"guarded fields",
     kLogHeader + "2024-01-06 10:00,'=u,'=cmd,'+1,https://vimeo.com/9,'-v,f1,'-f1.mp4,  '@lab  ,'=s\n"
               "2024-01-06 10:01,u,'\t=tab,'\r,https://vimeo.com/10,NA,f2,'@f2.mp4,'lab,'\n"
               "2024-01-06 10:02,u,'a,''=x,https://vimeo.com/11,NA,f3,''@f3.mp4,' '=lab,\n"
               "2024-01-06 10:03,u,\"'=quoted\",',https://vimeo.com/12,NA,f4,\"'=f4.mp4\",'@,\n"},
    {"empty fields and rows of eight and nine fields",
     kLogHeader + "2024-01-07 10:00,,,,,,,\n"
               "2024-01-07 10:01,u,U,T,https://vimeo.com/13,NA,g1,g1.mp4\n"
               "2024-01-07 10:02,u,U,T,https://vimeo.com/14,NA,g2,g2.mp4,  nine  \n"
               "2024-01-07 10:03,u,U,T,https://vimeo.com/15,NA,g3,g3.mp4,,\n"
               "2024-01-07 10:04,seven,fields,are,too,few,g4\n"},
    {"rows of more than ten fields, as earlier versions wrote them",
     kLogHeader + "2024-01-08 09:00,fay,jr,\"Fay\",\"T\",\"https://fay.example/v\",NA,h1,\"h1.mp4\",my,label,beef\n"
               "2024-01-08 09:01,h\xC3\xA9,jr,\"U\",\"a title\",\"https://vimeo.com/16\",NA,h2,\"h2.mp4\","
               "'=lab\xC2\xA0,\xE3\x80\x80sha\n"
               "2024-01-08 09:02,u,U,a title, with a comma,https://vimeo.com/16,NA,h4.mp4,h4.mp4,,\n"
               "2024-01-08 09:03,u,U,T,https://vimeo.com/17,NA,h3,h3.mp4,tag,sha,eleven,twelve\n"},
    {"line ends of CR LF and blank lines",
     kLogHeader + "\r\n\n   \n2024-01-09 10:00,u,U,T,https://vimeo.com/18,NA,i1,i1.mp4,lab,sha\r\n"
               "\r\n\t\r\n2024-01-09 10:01,u,U,T,https://vimeo.com/19,NA,i2,i2.mp4,lab\r\n\r\n"},
    {"a header-less file",
     "2024-01-10 10:00,u,U,T,https://vimeo.com/20,NA,j1,j1.mp4,lab,sha\n"
     "2024-01-10 10:01,u,U,T,https://vimeo.com/21,NA,j2,j2.mp4,lab,sha\n"},
    {"addresses of every form",
     kLogHeader + "2024-01-11 10:00,u,U,T,https://www.youtube.com/watch?v=x,NA,k1,k1.mp4,,\n"
               "2024-01-11 10:01,u,U,T,https://www.youtube.com/shorts/y,NA,k2,k2.mp4,,\n"
               "2024-01-11 10:02,u,U,T,HTTPS://WWW.TIKTOK.COM/@a/video/1,NA,k3,k3.mp4,,\n"
               "2024-01-11 10:03,u,U,T,https://www.bbc.co.uk:8080/news?x#y,NA,k4,k4.mp4,,\n"
               "2024-01-11 10:04,u,U,T,a wapo story,NA,k5,k5.mp4,,\n"
               "2024-01-11 10:05,u,U,T,,NA,k6,k6.mp4,,\n"
               "2024-01-11 10:06,u,U,T,https://bad host/x,NA,k7,k7.mp4,,\n"
               "2024-01-11 10:07,u,U,T,https://\xC3\xBF.example/x,NA,k8,k8.mp4,,\n"
               "2024-01-11 10:08,u,U,T,httpx+y://twitter.com/z,NA,k9,k9.mp4,,\n"
               "2024-01-11 10:09,u,U,T,http:/x.com,NA,k10,k10.mp4,,\n"
               "2024-01-11 10:10,u,U,T,https://x.com,NA,k11,k11.mp4,,\n"
               "2024-01-11 10:11,u,U,T,  https://vimeo.com/22,NA,k12,k12.mp4,,\n"
               // Hosts longer than sixteen bytes, ending past them or with the address; two alike
               // in their first sixteen bytes, of two platforms.
               "2024-01-11 10:12,u,U,T,https://a-long-subdomain.example.org?q=1,NA,k13,k13.mp4,,\n"
               "2024-01-11 10:13,u,U,T,https://another.long-host-name.example#f,NA,k14,k14.mp4,,\n"
               "2024-01-11 10:14,u,U,T,https://sixteen-chars-ok.example,NA,k15,k15.mp4,,\n"
               "2024-01-11 10:15,u,U,T,https://exactly16char.ab/v,NA,k16,k16.mp4,,\n"
               "2024-01-11 10:16,u,U,T,https://abcdefghijklmnop.youtube.com/x,NA,k17,k17.mp4,,\n"
               "2024-01-11 10:17,u,U,T,https://abcdefghijklmnop.vimeo.com/x,NA,k18,k18.mp4,,\n"},
};

class HistoryBytesTest : public TempHomeTest
{
protected:
    // Loads the log as the library does and compares every field of every entry, the labels and
    // the logged files with what the texts give.
    void expectSameAsTexts(const QByteArray &log, const char *what)
    {
        SCOPED_TRACE(what);
        const QString path = writeFile(QStringLiteral("log.csv"), log);
        const TextReading texts = readThroughTexts(path);
        LoggedFiles logged;
        QSet<QString> labels;
        const EntryStore entries = HistoryEntries::loadEntriesFrom(path, &logged, &labels);

        ASSERT_EQ(entries.size(), texts.entries.size());
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const qsizetype row = texts.entries.size() - 1 - i;
            const HistoryEntry expected = texts.entries.at(row);
            EXPECT_EQ(textsOf(entries.at(i)), textsOf(expected)) << "row " << row;
            // The row's texts handed on one by one (an append of this process) give it too.
            EXPECT_EQ(textsOf(HistoryEntries::entryFromRow(texts.rows.at(row))), textsOf(expected)) << "row " << row;
            ids.insert(entries.id(i));
        }
        EXPECT_EQ(ids.size(), entries.size()) << "every entry has an id of its own";
        EXPECT_FALSE(ids.contains(QUuid()));

        EXPECT_EQ(labels, texts.labels);
        for (const LoggedRow &row : texts.rows) {
            EXPECT_TRUE(logged.mayHold(QStringView(row.row.videoId).trimmed(), QStringView(row.row.filename).trimmed())
                        || row.row.videoId.trimmed().isEmpty())
                << qPrintable(row.row.videoId);
        }
    }
};

} // namespace

TEST_F(HistoryBytesTest, EveryFieldAsTheRowsTextsGiveIt)
{
    for (const LogCase &c : kLogCases)
        expectSameAsTexts(c.log, c.what);
}

TEST_F(HistoryBytesTest, ALogReadInPartsOnSeveralThreads)
{
    // Past a megabyte the log is read in parts at once; each part keeps its own look-ups, and a
    // row may straddle two parts.
    QByteArray log = kLogHeader;
    for (int n = 0; log.size() < 3 * 1024 * 1024; ++n) {
        for (const LogCase &c : kLogCases) {
            QByteArray rows = c.log;
            if (rows.startsWith("\xEF\xBB\xBF"))
                rows.remove(0, 3);
            if (rows.startsWith(kLogHeader))
                rows.remove(0, kLogHeader.size());
            // A file name of its own in every copy, so that none folds.
            rows.replace(".mp4", "-" + QByteArray::number(n) + ".mp4");
            log += rows;
            if (!log.endsWith('\n'))
                log += '\n';
        }
    }
    expectSameAsTexts(log, "a log of several parts");
}

TEST_F(HistoryBytesTest, RowsOfOneFileFoldAcrossParts)
{
    // Rows of one file lie about a megabyte apart, so that a part's rows fold with rows of parts
    // read before it on other threads, and short rows fill more than a block in one part. The
    // fold as the history documents it: a file's first row stays, unless a later row keyed by a
    // UUID (an adopted file) replaces it; two UUID rows both stay; a nameless row never folds.
    // The fold's table is sized by the first part's rows: where they are far longer than the
    // rest, it grows while the parts are folded.
    for (const bool longRowsFirst : {false, true}) {
        SCOPED_TRACE(longRowsFirst ? "the first part's rows far longer" : "rows alike");
        QByteArray log = kLogHeader;
        for (int n = 0; log.size() < 3 * 1024 * 1024; ++n) {
            const QByteArray id = n % 7 == 3
                ? QByteArray::number(n, 16).rightJustified(8, '0') + "-0000-4000-8000-000000000000"
                : "v" + QByteArray::number(n);
            QByteArray name = n % 31 == 0 ? QByteArray() : "@n" + QByteArray::number(n % 9973) + ".mp4";
            if (n % 11 == 5 && !name.isEmpty())
                name.prepend('\'');
            const QByteArray padding = longRowsFirst && log.size() < 1024 * 1024 ? QByteArray(1500, 'x') : QByteArray();
            log += "2024-01-01 10:00,u,U,row " + QByteArray::number(n) + padding + ",https://vimeo.com/"
                + QByteArray::number(n) + ",NA," + id + "," + name + ",,\n";
        }
        const QString path = writeFile(QStringLiteral("log.csv"), log);
        const QList<HistoryEntry> rows = readThroughTexts(path).entries;
        const auto isUuid = [](const QString &text) { return text.size() == 36 && !QUuid::fromString(text).isNull(); };
        QHash<QString, qsizetype> holders;
        std::vector<bool> dropped(size_t(rows.size()), false);
        for (qsizetype p = 0; p < rows.size(); ++p) {
            const QString &name = rows.at(p).filename;
            if (name.isEmpty())
                continue;
            const auto holder = holders.find(name);
            if (holder == holders.end()) {
                holders.insert(name, p);
            } else if (!isUuid(rows.at(p).videoId)) {
                dropped[size_t(p)] = true;
            } else if (!isUuid(rows.at(*holder).videoId)) {
                dropped[size_t(*holder)] = true;
                *holder = p;
            }
        }
        QList<HistoryEntry> expected; // newest first
        for (qsizetype p = rows.size() - 1; p >= 0; --p) {
            if (!dropped[size_t(p)])
                expected.append(rows.at(p));
        }
        ASSERT_LT(expected.size(), rows.size() / 2) << "the fixture folds";

        const EntryStore entries = HistoryEntries::loadEntriesFrom(path);
        ASSERT_EQ(entries.size(), expected.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            ASSERT_EQ(textsOf(entries.at(i)), textsOf(expected.at(i))) << "entry " << i;
    }
}

TEST_F(HistoryBytesTest, AReadEndsWhileEveryWorkerOfTheProgramIsBusy)
{
    // The library reads on one of the program's workers while the others may all be busy (the
    // list preparing, a scan of the folder): nothing the read waits for may wait for a worker to
    // be free. Enough rows that their logged files are sorted in runs side by side.
    constexpr int kRows = 70000;
    QByteArray log = kLogHeader;
    for (int n = 0; n < kRows; ++n) {
        const QByteArray number = QByteArray::number(n);
        log += "2024-01-01 10:00,u,U,t,https://vimeo.com/" + number + ",NA,v" + number + ",f" + number + ".mp4,,\n";
    }
    const QString path = writeFile(QStringLiteral("log.csv"), log);
    LoggedFiles logged;
    std::promise<qsizetype> read;
    std::future<qsizetype> entries = read.get_future();
    std::thread reader;
    {
        HeldWorkers held;
        reader = std::thread([&] { read.set_value(HistoryEntries::loadEntriesFrom(path, &logged, nullptr).size()); });
        // A read that waits for a worker ends only once the workers are let go, below.
        EXPECT_EQ(entries.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    }
    reader.join();
    EXPECT_EQ(entries.get(), kRows);
    EXPECT_EQ(logged.size(), kRows);
}
