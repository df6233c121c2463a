// Every figure of the statistics window, the weekly and monthly downloads included, over 100,000
// history entries already in memory, timed beside a Python script in the same run that computes
// the same counts (collections.Counter, datetime) over the same rows, also already in memory.
// Target: at most half of Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target StatsFiguresBench
//   build/bench/StatsFiguresBench
//
// The entries come from the log of BenchLog.h, read by the history reader; the script is handed
// those same entries (platforms already derived) in a tab-separated file that it reads before its
// clock starts. Both sides are the best of several passes, so that other work on the machine
// distorts the ratio less; both check their results against each other by their totals.

#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/records/HistoryEntries.h"
#include "core/stats/LibraryFigures.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kPasses = 7;

void writeRows(const EntryStore &entries, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const auto clean = [](QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' '); };
    for (const HistoryEntry &entry : entries) {
        const QStringList fields{entry.date, entry.username, entry.displayName, entry.title, entry.filename,
                                 entry.platform, entry.projectTag};
        QStringList cleaned;
        for (const QString &field : fields)
            cleaned << clean(field);
        file.write(cleaned.join(u'\t').toUtf8() + '\n');
    }
}

// The same figures, in the way a careful Python programmer would write them.
const char kScript[] = R"PY(
import sys, time
from collections import Counter
from datetime import datetime, timedelta

rows = []
with open(sys.argv[1], encoding='utf-8') as f:
    for line in f:
        rows.append(line.rstrip('\n').split('\t'))
passes = int(sys.argv[2])
first_weekday = 0  # Monday, as the C++ side's locale below
AUDIO = {'mp3','m4a','wav','flac','aac','ogg','opus','aiff','aif','wma'}
IMAGES = {'jpg','jpeg','png','gif','webp','tiff','bmp','heic','svg'}
STOCK = {'Getty Images','iStock','Shutterstock','Unsplash','Storyblocks','Pond5','Dissolve','Artgrid','Reuters','AP News','AFP'}

def ranked(counter):
    return sorted(counter.items(), key=lambda kv: (-kv[1], kv[0]))

def figures():
    platforms = ranked(Counter(r[5] for r in rows))
    shown = platforms[:10] + ([('misc', sum(c for _, c in platforms[10:]))] if len(platforms) > 10 else [])
    sources = ranked(Counter(((r[2] or r[1]) + ' [' + r[5] + ']') for r in rows if r[2] or r[1]))[:7]
    projects = ranked(Counter((r[6] or '(untagged)') for r in rows))
    types = Counter()
    for r in rows:
        name = r[4]
        dot = name.rfind('.')
        ext = name[dot + 1:].lower() if dot >= 0 else ''
        if ext in AUDIO: types['audio'] += 1
        elif ext in IMAGES: types['img'] += 1
        elif r[5] in STOCK: types['stock'] += 1
        elif r[5] == 'YouTube': types['yt'] += 1
        else: types['other'] += 1
    recent = sorted(range(len(rows)), key=lambda i: rows[i][0], reverse=True)[:5]
    usernames = len({r[1] for r in rows if r[1]})
    labels = len({r[6] for r in rows if r[6]})
    weeks = Counter()
    months = Counter()
    first_seen = {}
    for i, r in enumerate(rows):
        try:
            d = datetime.fromisoformat(r[0]).date()
        except ValueError:
            continue
        start = d - timedelta(days=(d.weekday() - first_weekday) % 7)
        weeks[start] += 1
        first_seen.setdefault(start, i)
        months[(d.year, d.month)] += 1
    by_label = {}
    for start, count in weeks.items():
        label = start.strftime('%b ') + str(start.day)
        entry = by_label.setdefault(label, [0, first_seen[start], start])
        if first_seen[start] < entry[1]:
            entry[1], entry[2] = first_seen[start], start
        entry[0] += count
    weekly = [(label, e[0]) for label, e in sorted(by_label.items(), key=lambda kv: kv[1][2])]
    monthly = ['%04d-%02d' % ym for ym in sorted(months)]
    return len(platforms), len(shown), len(projects), len(weekly), len(monthly), sum(c for _, c in weekly)

best = 1e9
for _ in range(passes):
    t = time.perf_counter()
    result = figures()
    best = min(best, time.perf_counter() - t)
print(best, *result)
)PY";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString logPath = home.path() + QStringLiteral("/Corvantis_downloads.csv");
    writeBenchLog(logPath, kRows);
    const EntryStore entries = HistoryEntries::loadEntriesFrom(logPath);
    const QString rowsPath = home.path() + QStringLiteral("/rows.tsv");
    writeRows(entries, rowsPath);

    // Weeks from Monday, as the script counts them.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    LibraryFigures figures;
    const double ours = bestSecondsOf(kPasses, [&] { figures = LibraryStats::compute(entries, locale); });

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kScript), rowsPath, QString::number(kPasses)});
    python.waitForFinished(600000);
    const QList<QByteArray> theirs = python.readAllStandardOutput().trimmed().split(' ');
    if (theirs.size() != 7)
        qFatal("the script gave no figures: %s", python.readAllStandardError().constData());
    const double script = theirs.at(0).toDouble();

    qint64 weekly = 0;
    for (const NamedCount &week : figures.weeklyDownloads)
        weekly += week.count;
    const QList<qint64> mine{figures.platformCounts.size(), figures.displayPlatformCounts.size(),
                             figures.projectCounts.size(), figures.weeklyDownloads.size(),
                             figures.monthlyDownloads.size(), weekly};
    bool agree = true;
    for (int i = 0; i < mine.size(); ++i)
        agree = agree && mine.at(i) == theirs.at(i + 1).toLongLong();

    std::printf("%lld entries: %lld platforms, %lld labels, %lld weeks, %lld months\n", qint64(entries.size()),
                qint64(figures.platformCounts.size()), qint64(figures.projectCounts.size()),
                qint64(figures.weeklyDownloads.size()), qint64(figures.monthlyDownloads.size()));
    std::printf("every figure, best of %d: %.4f s\n", kPasses, ours);
    std::printf("python Counter + datetime, best of %d: %.4f s\n", kPasses, script);
    std::printf("ratio %.2f (target <= 0.50); the two sides %s\n", ours / script, agree ? "agree" : "DISAGREE");
    return agree ? 0 : 1;
}
