/*
 * Pins the wording and the file names derived from an analysis: the counts line, the band about
 * untagged sources, and the names proposed for reports and overlays. Expected strings are spelled
 * out in full, so a change in plural, order, separator or padding shows up here. The moment is
 * passed in as an argument, which keeps the names independent of the clock. The last test sends
 * such names through a real Qt save dialog to see that they come back whole.
 */
#include "FakeReportServices.h"

#include "ui/report/ProjectAnalysisText.h"

#include <QDir>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

using ProjectAnalysis::CitationStyle;
using ProjectAnalysis::ReportFormat;

// The file total is set apart from the lists and is not their sum: counted(1, 0, 0, 0, 3) holds
// one source and claims three files.
AnalysisResult counted(int sources, int audio, int stock, int unidentified, int files)
{
    AnalysisResult result;
    for (int n = 0; n < sources; ++n)
        result.sources << matchedSource(QStringLiteral("s%1.mp4").arg(n));
    for (int n = 0; n < audio; ++n)
        result.audioSources << matchedSource(QStringLiteral("a%1.mp3").arg(n));
    for (int n = 0; n < stock; ++n)
        result.stockSources << matchedSource(QStringLiteral("k%1.mov").arg(n));
    for (int n = 0; n < unidentified; ++n)
        result.unidentifiedFiles << QStringLiteral("u%1.mov").arg(n);
    result.totalFiles = files;
    return result;
}

// Audio, stock and unidentified parts appear in that order, and a zero count is left out. The noun
// follows the main count, while "files" stays plural even for 1. With no main, audio or stock
// source the sentence changes altogether, and the 7 unidentified files are then not mentioned
// apart.
TEST(ProjectAnalysisTextTest, CountsLine)
{
    struct Case
    {
        AnalysisResult result;
        QString line;
    };
    const QList<Case> cases = {
        {counted(1, 0, 0, 0, 3), QStringLiteral("1 source found out of 3 files")},
        {counted(3, 1, 2, 4, 10), QStringLiteral("3 sources found out of 10 files, 1 audio, 2 stock, 4 unidentified")},
        {counted(0, 0, 2, 0, 5), QStringLiteral("0 sources found out of 5 files, 2 stock")},
        {counted(0, 1, 0, 0, 2), QStringLiteral("0 sources found out of 2 files, 1 audio")},
        {counted(0, 0, 0, 7, 7), QStringLiteral("no Corvantis sources found in 7 files")},
        {counted(1, 0, 0, 0, 1), QStringLiteral("1 source found out of 1 files")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectAnalysisText::countsLine(c.result), c.line);
}

TEST(ProjectAnalysisTextTest, UntaggedBand)
{
    // A count of one changes both the noun and the verb, so singular and plural are compared in
    // full.
    EXPECT_EQ(ProjectAnalysisText::untaggedBandText(1),
              QStringLiteral("1 matched source has no source URL or rights info — add via history if needed"));
    EXPECT_EQ(ProjectAnalysisText::untaggedBandText(2),
              QStringLiteral("2 matched sources have no source URL or rights info — add via history if needed"));
}

TEST(ProjectAnalysisTextTest, ProposedFileNames)
{
    // The seconds are there to show that the time is cut and not rounded: 14:22:59 gives 1422. The
    // morning moment checks the leading zeros, 9:05 to 0905, and the evening one the 24-hour form.
    const QDateTime doc(QDate(2024, 3, 8), QTime(14, 22, 59));
    const QDateTime evening(QDate(2024, 3, 8), QTime(21, 30));
    const QDateTime morning(QDate(2024, 3, 8), QTime(9, 5));
    struct Case
    {
        ReportFormat format;
        CitationStyle style;
        QString project;
        QDateTime moment;
        QString name;
    };
    // The format picks the stem and the suffix, and the citation style shows in the name for
    // citations alone. An empty project leaves two hyphens in a row. A slash or a tab becomes a
    // hyphen while a colon is kept, and the map, which is not saved, has an empty name.
    const QList<Case> cases = {
        {ReportFormat::Detailed, CitationStyle::Mla, QStringLiteral("Doc Cut"), doc, QStringLiteral("CvxSourceReport-Doc Cut-2024-03-08-1422.txt")},
        {ReportFormat::Compact, CitationStyle::Mla, QStringLiteral("Doc Cut"), doc, QStringLiteral("CvxSourceReport-compact-Doc Cut-2024-03-08-1422.txt")},
        {ReportFormat::Csv, CitationStyle::Mla, QStringLiteral("Doc Cut"), doc, QStringLiteral("CvxSources-Doc Cut-2024-03-08-1422.csv")},
        {ReportFormat::Html, CitationStyle::Mla, QStringLiteral("Doc Cut"), doc, QStringLiteral("CvxSourceReport-Doc Cut-2024-03-08-1422.html")},
        {ReportFormat::Citations, CitationStyle::Chicago, QStringLiteral("Doc Cut"), doc,
         QStringLiteral("CvxCitations-Chicago-Doc Cut-2024-03-08-1422.txt")},
        {ReportFormat::Detailed, CitationStyle::Mla, QStringLiteral(""), morning, QStringLiteral("CvxSourceReport--2024-03-08-0905.txt")},
        {ReportFormat::Detailed, CitationStyle::Mla, QStringLiteral("Night"), evening, QStringLiteral("CvxSourceReport-Night-2024-03-08-2130.txt")},
        {ReportFormat::Detailed, CitationStyle::Mla, QStringLiteral("a/b"), doc, QStringLiteral("CvxSourceReport-a-b-2024-03-08-1422.txt")},
        {ReportFormat::Compact, CitationStyle::Mla, QStringLiteral("tab\there:x"), doc,
         QStringLiteral("CvxSourceReport-compact-tab-here:x-2024-03-08-1422.txt")},
        {ReportFormat::TimelineMap, CitationStyle::Mla, QStringLiteral("Doc Cut"), doc, QStringLiteral("")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectAnalysisText::reportFileName(c.format, c.style, c.project, c.moment), c.name);

    using ProjectAnalysisText::OverlayKind;
    // For the same project and moment the two overlay kinds differ just in their suffix. Empty
    // projects and slashes are treated as in report names.
    EXPECT_EQ(ProjectAnalysisText::overlayFileName(OverlayKind::Fcpxml, QStringLiteral("interview"), doc),
              QStringLiteral("Brontaq-interview-2024-03-08-1422.fcpxml"));
    EXPECT_EQ(ProjectAnalysisText::overlayFileName(OverlayKind::PremiereXml, QStringLiteral("interview"), doc),
              QStringLiteral("Brontaq-interview-2024-03-08-1422.xml"));
    EXPECT_EQ(ProjectAnalysisText::overlayFileName(OverlayKind::Fcpxml, QString(), evening),
              QStringLiteral("Brontaq--2024-03-08-2130.fcpxml"));
    EXPECT_EQ(ProjectAnalysisText::overlayFileName(OverlayKind::PremiereXml, QStringLiteral("a/b"), evening),
              QStringLiteral("Brontaq-a-b-2024-03-08-2130.xml"));
}

// The save dialog proposes the whole name, whatever the project is called: quotes, wildcards.
TEST(ProjectAnalysisText, TheSaveDialogKeepsTheProposedNameWhole)
{
    const QDateTime doc(QDate(2024, 3, 8), QTime(14, 22));
    const QString folder = QDir::tempPath();
    for (const QString &project : {QStringLiteral("My \"final\" cut"), QStringLiteral("cut*?"), QStringLiteral("\"a\" \"b\"")}) {
        SCOPED_TRACE(project.toStdString());
        for (const QString &name : {ProjectAnalysisText::reportFileName(ReportFormat::Detailed, CitationStyle::Mla, project, doc),
                                    ProjectAnalysisText::overlayFileName(ProjectAnalysisText::OverlayKind::Fcpxml, project, doc)}) {
            // A new dialog for each name keeps an earlier selection from leaking into the next
            // check.
            QFileDialog dialog;
            // Qt's own dialog is used because it reads quotes in its name field as marks around
            // separate files. A straight quote left in the name would therefore split it or cut it
            // short.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDirectory(folder);
            dialog.selectFile(name);
            EXPECT_EQ(dialog.selectedFiles(), QStringList{folder + u'/' + name});
            EXPECT_TRUE(name.endsWith(QStringLiteral(".txt")) || name.endsWith(QStringLiteral(".fcpxml")));
        }
    }
    // Double quotes turn into single ones and the asterisk into a hyphen, so the project stays
    // readable in the name.
    EXPECT_EQ(ProjectAnalysisText::fileNameProject(QStringLiteral("My \"final\" cut*")), QStringLiteral("My 'final' cut-"));
}

} // namespace
