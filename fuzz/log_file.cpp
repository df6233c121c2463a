// A download log as found in the library folder (written by any version, by a sync tool, or by
// hand): every reader of the whole log.
#include "FuzzSupport.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"

using namespace FuzzSupport;

namespace {

bool sameTexts(const HistoryEntry &a, const HistoryEntry &b)
{
    return a.date == b.date && a.username == b.username && a.displayName == b.displayName && a.title == b.title
        && a.url == b.url && a.uploadDate == b.uploadDate && a.videoId == b.videoId && a.filename == b.filename
        && a.platform == b.platform && a.projectTag == b.projectTag && a.sha256 == b.sha256;
}

// The history's load keeps each row's bytes; the row's texts, mapped as an append of this process
// maps them, must give the same entry. The load folds rows of one file, so its entries are those
// of some of the rows, in the same order, and a row without a file name is never left out.
void checkLoadAgainstTexts(const QString &path, const EntryStore &loaded)
{
    QList<HistoryEntry> rows; // newest first
    CSVLogger::detail::RowReader reader;
    QStringList fields;
    CSVLogger::detail::forEachLine(path, CSVLogger::detail::BadUtf8::Replace, [&](QByteArrayView line, qsizetype index) {
        if (index == 0 || line.isEmpty())
            return;
        reader.parse(line, fields);
        if (fields.size() >= 8)
            rows.prepend(HistoryEntries::entryFromRow(LoggedRow::takeFields(fields)));
    });
    qsizetype row = 0;
    for (const HistoryEntry &entry : loaded) {
        while (row < rows.size() && !sameTexts(rows.at(row), entry)) {
            check(!rows.at(row).filename.isEmpty(), "a row without a file name is never folded away");
            ++row;
        }
        check(row < rows.size(), "the load's entry is a row's as its texts give it");
        ++row;
    }
    for (; row < rows.size(); ++row)
        check(!rows.at(row).filename.isEmpty(), "a row without a file name is never folded away");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Library library{settings()};
    DownloadLog &log = library.log();
    writeFile(log.csvPath(), bytes(data, size));
    for (const LoggedRow &row : log.readEntries())
        check(row.fieldCount >= 7, "an entry has at least seven fields");
    log.existingTags();
    checkLoadAgainstTexts(log.csvPath(), HistoryEntries::loadEntriesFrom(log.csvPath()));
    return 0;
}
