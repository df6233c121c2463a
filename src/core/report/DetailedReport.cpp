/*
 * Writes the long plain-text report of an analysed timeline, from the heading with its counts
 * through the main, audio, stock and unidentified sections to the status key and footer. All text
 * goes into one ReportLines buffer that the helpers append to in turn, so the order of the calls
 * is the order on the page. Each kind of source has its own helper for an entry, and these share
 * the code that lists appearances and adds up their time. The analysis result and the environment
 * are only read; the matching itself has been done before.
 */
#include "core/report/DetailedReport.h"

#include "core/report/ReportLines.h"
#include "core/report/ReportSources.h"
#include "core/report/ReportTimecode.h"

#include <QStringList>

#include <numeric>

namespace ProjectAnalysis {

namespace {

// Both rules are built during static initialisation, so detailedReport must not be called from
// another file's static initialiser, where they may not exist yet.
const QString doubleRule = QString(60, u'=');
const QString singleRule = QString(60, u'-');

// The "*" and "~" marks set here are explained by the status key at the end of the report, so a
// change to either mark has to be made in both places. A value outside the listed ones gives an
// empty line.
QString statusLine(IdentificationMethod method)
{
    switch (method) {
    case IdentificationMethod::Filename:
        return QStringLiteral("   status: registered in Corvantis (identified by filename)");
    case IdentificationMethod::FileTag:
        return QStringLiteral("   status: registered in Corvantis (identified by embedded tag)");
    case IdentificationMethod::Stock:
        return QStringLiteral("   status: detected as stock footage. please verify licensing.");
    case IdentificationMethod::Sidecar:
        return QStringLiteral("   status: registered in Corvantis (identified by original source tag)");
    case IdentificationMethod::Rescued:
        return QStringLiteral("   status: matched by base filename * -- file may have been renamed or transcoded. please verify.");
    case IdentificationMethod::VisualMatch:
        return QStringLiteral("   status: visual match ~ — identified by perceptual hash. file may have been re-encoded or color graded.");
    }
    return {};
}

// The appearance lines of one source, ending with `totalLabel` and the total; none without
// appearances.
void appendAppearances(ReportLines &lines, const MatchedSource &source, const FrameRate &rate, const QString &totalLabel)
{
    lines.append(QStringLiteral("   timeline appearances: ") + QString::number(source.timelineAppearances.size()));
    qint64 totalFrames = 0;
    for (const FrameRange &range : source.timelineAppearances) {
        // The end frame is exclusive: a range from 100 to 148 lasts 48 frames, not 49. Ranges that
        // overlap are each counted in full, so 0 to 100 and 50 to 150 add up to 200 frames.
        const qint64 length = range.second - range.first;
        totalFrames += length;
        lines.append(QStringLiteral("     ") + framesToTC(range.first, rate) + QStringLiteral(" - ")
                     + framesToTC(range.second, rate) + QStringLiteral(" (") + secondsText(rate.seconds(length)) + u')');
    }
    // The sum is kept in whole frames and turned into seconds once, so rounding in the lines above
    // does not build up in the total. It can therefore differ slightly from the sum of the printed
    // lengths.
    lines.append(totalLabel + totalTimeText(rate.seconds(totalFrames)));
}

void appendScreenTime(ReportLines &lines, const MatchedSource &source, const FrameRate &rate)
{
    if (source.timelineAppearances.isEmpty())
        lines.append(QStringLiteral("   (imported but not used on timeline)"));
    else
        appendAppearances(lines, source, rate, QStringLiteral("   total screen time: "));
}

QString number(qsizetype n)
{
    return QString::number(n) + QStringLiteral(". ");
}

// With an original source the credit leads: a title "Harbor" and a credit "Ann Lee" give "1.
// Harbor (Ann Lee)", or "1. Ann Lee" when the title is empty, and the account it came from moves
// to its own line. Without one, the account name stands before the title. A placeholder name is
// left out in both forms.
void appendMainSource(ReportLines &lines, const ReportState &state, const MatchedSource &source, qsizetype n)
{
    const bool placeholder = isPlaceholderName(source.displayName);
    if (source.originalSource) {
        const QString credit = state.attribution(*source.originalSource);
        lines.append(number(n)
                     + (source.fullTitle.isEmpty() ? credit
                                                   : source.fullTitle + QStringLiteral(" (") + credit + u')'));
        if (!placeholder)
            lines.append(QStringLiteral("   obtained via: ") + source.displayName);
    } else {
        // Only this form passes the title through titleWithoutMediaExtension; beside a credit the
        // title is written as stored.
        const QString title = titleWithoutMediaExtension(source.fullTitle);
        lines.append(number(n) + (placeholder ? title : source.displayName + QStringLiteral(" - ") + title));
    }
    lines.append(QStringLiteral("   filename: ") + source.filename);
    lines.append(QStringLiteral("   source: ") + source.sourceURL);
    lines.append(statusLine(source.identifiedBy));
    // A stored original name is shown only for the two inexact matches, where the reader has to
    // compare names; with other methods it is passed over.
    if (source.originalFilename) {
        if (source.identifiedBy == IdentificationMethod::Rescued)
            lines.append(QStringLiteral("   note: original filename was ") + *source.originalFilename + u'.');
        else if (source.identifiedBy == IdentificationMethod::VisualMatch)
            lines.append(QStringLiteral("   note: original filename was ") + *source.originalFilename
                         + QStringLiteral(". please verify this is the correct source."));
    }
    // Keeps the first 16 characters, which cuts "2024-03-05 14:30:12" to "2024-03-05 14:30". A
    // shorter text is kept whole.
    if (!source.downloadDate.isEmpty())
        lines.append(QStringLiteral("   downloaded: ") + source.downloadDate.left(16));
    if (!source.label.isEmpty())
        lines.append(QStringLiteral("   label: ") + source.label);
    appendScreenTime(lines, source, state.rate());
    lines.append(QString());
}

// Simpler than a main entry: the name is written without the placeholder test, the title of a
// credited work is not shown, and the status line is the same for every method of identification.
void appendAudioSource(ReportLines &lines, const ReportState &state, const MatchedSource &source, qsizetype n)
{
    if (source.originalSource) {
        lines.append(number(n) + state.attribution(*source.originalSource));
        lines.append(QStringLiteral("   obtained via: ") + source.displayName);
    } else {
        lines.append(number(n) + source.displayName + QStringLiteral(" - ") + source.fullTitle);
    }
    lines.append(QStringLiteral("   filename: ") + source.filename);
    lines.append(QStringLiteral("   source: ") + source.sourceURL);
    lines.append(QStringLiteral("   status: registered in Corvantis"));
    if (!source.downloadDate.isEmpty())
        lines.append(QStringLiteral("   downloaded: ") + source.downloadDate.left(16));
    // Audio without appearances gets no remark about being unused, which is why appendScreenTime
    // is not called here.
    if (!source.timelineAppearances.isEmpty())
        appendAppearances(lines, source, state.rate(), QStringLiteral("   total time: "));
    lines.append(QString());
}

// The status is fixed to the stock wording whatever identifiedBy holds, so the request to check
// the license is always printed. Unlike the other two kinds of entry, the address line is dropped
// when there is no address.
void appendStockSource(ReportLines &lines, const ReportState &state, const MatchedSource &source, qsizetype n)
{
    lines.append(number(n) + source.displayName + QStringLiteral(" - ") + source.fullTitle);
    lines.append(QStringLiteral("   filename: ") + source.filename);
    if (!source.sourceURL.isEmpty())
        lines.append(QStringLiteral("   url: ") + source.sourceURL);
    lines.append(statusLine(IdentificationMethod::Stock));
    appendScreenTime(lines, source, state.rate());
    lines.append(QString());
}

} // namespace

QString detailedReport(const ReportState &state, const ReportEnv &env)
{
    const AnalysisResult &result = state.result;
    // About 300 characters a source and 40 a line below it: enough that the text rarely grows.
    const qsizetype appearances = std::accumulate(
        result.sources.cbegin(), result.sources.cend(), qsizetype(0),
        [](qsizetype sum, const MatchedSource &source) { return sum + source.timelineAppearances.size(); });
    // Ten main, two audio and one stock source with 30 appearances and 7 unidentified files give
    // 4096 + 300 * 13 + 40 * 37 = 9476. The figure affects only how often the text has to grow, so
    // it may be rough; appearances are counted for the main sources alone.
    ReportLines lines(4096 + 300 * (result.sources.size() + result.audioSources.size() + result.stockSources.size())
                      + 40 * (appearances + result.unidentifiedFiles.size()));
    lines.append(doubleRule);
    lines.append(QStringLiteral("Corvantis source report"));
    lines.append(doubleRule);
    lines.append(QStringLiteral("project: ") + result.projectName);
    lines.append(QStringLiteral("timeline: ") + result.timelineName);
    lines.append(QStringLiteral("total files in project: ") + QString::number(result.totalFiles));
    lines.append(QStringLiteral("Corvantis sources identified: ") + QString::number(result.sources.size()));
    if (!result.audioSources.isEmpty())
        lines.append(QStringLiteral("audio sources identified: ") + QString::number(result.audioSources.size()));
    if (!result.stockSources.isEmpty())
        lines.append(QStringLiteral("stock sources detected: ") + QString::number(result.stockSources.size()));
    lines.append(QString());
    lines.append(singleRule);

    const qsizetype mainCount = result.sources.size();
    for (qsizetype i = 0; i < mainCount; ++i)
        appendMainSource(lines, state, result.sources.at(i), i + 1);

    if (!result.audioSources.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("AUDIO SOURCES (") + QString::number(result.audioSources.size()) + u')');
        lines.append(singleRule);
        lines.append(QString());
        // Numbers run on from the main list: after three main sources the first audio entry is 4.
        for (qsizetype i = 0; i < result.audioSources.size(); ++i)
            appendAudioSource(lines, state, result.audioSources.at(i), mainCount + i + 1);
    }

    if (!result.stockSources.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("STOCK FOOTAGE (") + QString::number(result.stockSources.size()) + u')');
        lines.append(singleRule);
        lines.append(QStringLiteral("these files were detected as stock footage based on filename patterns."));
        lines.append(QStringLiteral("verify accuracy and licensing before publishing. additional undetected stock may appear in the unidentified clips section below."));
        lines.append(QString());
        for (qsizetype i = 0; i < result.stockSources.size(); ++i)
            appendStockSource(lines, state, result.stockSources.at(i), mainCount + i + 1);
    }

    if (!result.unidentifiedFiles.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("UNIDENTIFIED CLIPS (") + QString::number(result.unidentifiedFiles.size()) + u')');
        lines.append(singleRule);
        lines.append(QStringLiteral("these files appear in your timeline but aren't in your Corvantis history:"));
        // Stands inside this section because an unavailable volume matters to the reader only when
        // some clip stayed unidentified.
        if (!result.disconnectedVolumes.isEmpty())
            lines.append(QStringLiteral("note: some files are on unavailable volumes (")
                         + result.disconnectedVolumes.join(QStringLiteral(", "))
                         + QStringLiteral("). plug in and re-run for better results."));
        lines.append(QString());
        // The section heading gives the count of all unidentified files, each group line the count
        // of its own.
        for (const FileGroup &group : groupFilesByType(result.unidentifiedFiles)) {
            lines.append(QStringLiteral("  ") + group.category + QStringLiteral(" (")
                         + QString::number(group.files.size()) + QStringLiteral("):"));
            for (const QString &name : group.files)
                lines.append(QStringLiteral("    - ") + name);
            lines.append(QString());
        }
    }

    // From here on the text is written for every report, even one with no sources at all.
    lines.append(singleRule);
    lines.append(QString());
    lines.append(QStringLiteral("status key:"));
    lines.append(QStringLiteral("  registered = source is logged in the Corvantis database"));
    lines.append(QStringLiteral("    identified by filename: the video ID in the filename matched a database entry"));
    lines.append(QStringLiteral("    identified by embedded tag: Corvantis's source tag in the file matched a database entry"));
    lines.append(QStringLiteral("  original = original footage shot by you or your team"));
    lines.append(QStringLiteral("  rescued * = matched by base filename only — file may have been renamed or transcoded"));
    lines.append(QStringLiteral("    please verify that the matched source is correct before publishing"));
    lines.append(QStringLiteral("  visual match ~ = identified by perceptual hash — file may have been re-encoded or color graded"));
    lines.append(QStringLiteral("    please verify that the matched source is correct before publishing"));
    lines.append(QStringLiteral("  stock = filename matches a known stock footage provider pattern (e.g. GettyImages-123456)"));
    lines.append(QStringLiteral("    please verify accuracy and licensing for stock footage entries"));
    lines.append(QString());
    lines.append(singleRule);
    // This is the time stored with the analysis result, not the time taken to write the report.
    lines.append(QStringLiteral("total processing time: ") + QString::number(result.parseTimeMs) + QStringLiteral("ms"));
    lines.append(QStringLiteral("generated by Corvantis"));
    lines.append(QStringLiteral("build ") + env.buildStamp);
    lines.append(env.makerAddress);
    // The move lets text() be called on an rvalue, which gives the buffer up; nothing may be
    // appended to it afterwards.
    return std::move(lines).text();
}

} // namespace ProjectAnalysis
