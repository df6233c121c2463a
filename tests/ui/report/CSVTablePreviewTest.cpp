/*
 * Follows the report's CSV table from its rows to its pixels. Rows are first made straight from a
 * report state, where the confidence filter decides which sources and unidentified files appear
 * while audio and stock rows stay. Their background colours are derived from the same rows. A full
 * screen then shows the table model following the presenter through an analysis and a filter
 * change, and finally single cells are painted into images whose ink is measured.
 */
#include "WaitFor.h"
#include "../../core/report/ReportFixture.h"
#include "FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/CSVTableModel.h"
#include "ui/report/CSVTablePreview.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportResultsView.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Filter = ProjectAnalysis::ConfidenceFilter;
using Group = CSVTableModel::Group;

// Takes one cell from each row; the caller's index must lie within the eight columns, because at()
// throws beyond them.
QStringList column(const QList<CSVTableModel::Row> &rows, int column)
{
    QStringList cells;
    for (const CSVTableModel::Row &row : rows)
        cells << row.cells.at(std::size_t(column));
    return cells;
}

TEST(CSVTableRowsTest, RowsFollowTheFilterInTheirGroups)
{
    ProjectAnalysis::ReportState state = ReportFixture::state();
    struct Case
    {
        Filter filter;
        QStringList names;
        QStringList statuses;
    };
    // The audio and stock rows are the same under each filter, so they are written once and joined
    // to what the filter adds.
    const QStringList tail = {QStringLiteral("Tidewater"), QStringLiteral("unknown"), QStringLiteral("Getty Images"), QStringLiteral("Pond5")};
    const QStringList tailStatus = {QStringLiteral("audio"), QStringLiteral("audio"), QStringLiteral("stock"), QStringLiteral("stock")};
    // With All the three sources come before the four tail rows, seven in total. The three
    // narrower filters keep one source each, which makes five. Unidentified drops the sources and
    // puts five file names after the tail, which makes nine.
    const QList<Case> cases = {
        {Filter::All, QStringList{QStringLiteral("Unknown"), QStringLiteral("@greyhollow"), QStringLiteral("adopted")} + tail,
         QStringList{QStringLiteral("registered"), QStringLiteral("registered"), QStringLiteral("registered")} + tailStatus},
        {Filter::Exact, QStringList{QStringLiteral("adopted")} + tail, QStringList{QStringLiteral("registered")} + tailStatus},
        {Filter::Rescued, QStringList{QStringLiteral("Unknown")} + tail, QStringList{QStringLiteral("registered")} + tailStatus},
        {Filter::VisualMatch, QStringList{QStringLiteral("@greyhollow")} + tail, QStringList{QStringLiteral("registered")} + tailStatus},
        {Filter::Unidentified, tail + QStringList{QStringLiteral("a.MOV"), QStringLiteral("b.wav"), QStringLiteral("c"), QStringLiteral("d.jpeg"), QStringLiteral("e.mp4")},
         tailStatus + QStringList(5, QStringLiteral("unidentified"))},
    };
    for (const Case &c : cases) {
        // Names the filter in each failure message, since the checks in the loop look the same for
        // all cases.
        SCOPED_TRACE(ProjectAnalysis::toString(c.filter).toStdString());
        state.confidenceFilter = c.filter;
        const QList<CSVTableModel::Row> rows = CSVTableModel::rows(state);
        EXPECT_EQ(column(rows, 0), c.names);
        // Column 7 is the status, the last of the eight cells.
        EXPECT_EQ(column(rows, 7), c.statuses);
    }

    state.confidenceFilter = Filter::All;
    // A set frame rate makes the timecodes expected below definite, as their last field counts
    // frames.
    state.result.fps = 25;
    const QList<CSVTableModel::Row> rows = CSVTableModel::rows(state);
    // A source: its title, no credit without a record, the address, the date cut to 16
    // characters, its uses and where the first begins.
    EXPECT_EQ(rows.at(0).cells,
              (std::array<QString, 8>{QStringLiteral("Unknown"), QStringLiteral("harbour lights.mp4"), QStringLiteral(""), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
                                      QStringLiteral("2026-11-02 14:05"), QStringLiteral("2"), QStringLiteral("00:00:00:00"), QStringLiteral("registered")}));
    // The credit column must show the same text that the state itself gives for this source's
    // record.
    EXPECT_EQ(rows.at(1).cells[2], state.attribution(*state.result.sources.at(1).originalSource));
    EXPECT_EQ(rows.at(1).cells[5], QStringLiteral("0")) << "no use at all";
    // A source without uses has no first start, so the cell is empty and not "00:00:00:00", which
    // is a real position in the row above.
    EXPECT_EQ(rows.at(1).cells[6], QString());
    EXPECT_EQ(rows.at(2).cells[6], QStringLiteral("00:01:00:00"));
    // Stock: no credit and no date, whatever the record says.
    EXPECT_EQ(rows.at(5).cells,
              (std::array<QString, 8>{QStringLiteral("Getty Images"), QStringLiteral("GettyImages-123456.mov"), QStringLiteral(""), QStringLiteral("https://www.gettyimages.com/detail/123456"),
                                      QStringLiteral(""), QStringLiteral("1"), QStringLiteral("00:02:00:00"), QStringLiteral("stock")}));
    state.confidenceFilter = Filter::Unidentified;
    // An unidentified file fills only its name and its status; the six cells between stay empty.
    EXPECT_EQ(CSVTableModel::rows(state).last().cells,
              (std::array<QString, 8>{QStringLiteral("e.mp4"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("unidentified")}));
}

TEST(CSVTableRowsTest, StripesAndTintsMarkTheGroups)
{
    ProjectAnalysis::ReportState state = ReportFixture::state();
    const QColor primary(Qt::black);
    // Captures the state by reference and builds the rows anew at each call, so a changed filter
    // takes effect the next time it is called.
    auto tints = [&] {
        QList<QColor> made;
        for (const CSVTableModel::Row &row : CSVTableModel::rows(state))
            made << CSVTableModel::background(row, primary);
        return made;
    };
    // The stripe is the text's primary colour at 3 percent opacity, which lets it follow a light
    // or dark theme.
    QColor stripe = primary;
    stripe.setAlphaF(0.03);
    QColor green = Symbols::green();
    green.setAlphaF(0.05);
    QColor orange = Symbols::orange();
    orange.setAlphaF(0.04);

    // Sources alternate from the second; stock rows go on counting from all three sources.
    EXPECT_EQ(tints(), (QList<QColor>{QColor(), stripe, QColor(), green, green, stripe, QColor()}));
    // Two of the three hidden: the first stock row is still striped (3 + 0 is odd).
    state.confidenceFilter = Filter::Rescued;
    EXPECT_EQ(tints(), (QList<QColor>{QColor(), green, green, stripe, QColor()}));
    state.confidenceFilter = Filter::Unidentified;
    // The sources are gone, yet stock still counts from 3; each unidentified row is orange, with
    // no stripes in between.
    EXPECT_EQ(tints(), (QList<QColor>{green, green, stripe, QColor(), orange, orange, orange, orange, orange}));
}

class CSVTablePreviewTest : public TempHomeTest
{
};

TEST_F(CSVTablePreviewTest, TheTableFollowsTheScreensFilterAndReplacesThePlaceholder)
{
    FakeReportServices fake;
    fake.result = ReportFixture::state().result;
    // The result the fake hands over says it was not analysed, so the flag awaited below cannot
    // simply come from the fixture.
    fake.result.hasAnalyzed = false;
    auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    ProjectAnalysisView view(model);
    // The results are built on first use; built before an analysis, the table follows it.
    auto *preview = view.resultsView()->findChild<CSVTablePreview *>();
    ASSERT_NE(preview, nullptr);
    // Stays attached while the analysis and the filter change the number of rows, and aborts the
    // run if the model announces those changes wrongly.
    QAbstractItemModelTester tester(preview->tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(preview->tableModel()->rowCount(), 0) << "before the analysis: the header alone";
    EXPECT_EQ(preview->tableModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("original source"));

    model->analyzeFile(homePath(QStringLiteral("cut.xml")));
    // The analysis may finish later, so the event loop runs until the presenter reports it; the
    // row counts below depend on that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs));
    // Three sources, two audio rows and two stock rows.
    EXPECT_EQ(preview->tableModel()->rowCount(), 7);
    model->setConfidenceFilter(Filter::Unidentified);
    // The four audio and stock rows plus five unidentified files, so the last row has index 8.
    EXPECT_EQ(preview->tableModel()->rowCount(), 9);
    EXPECT_EQ(preview->tableModel()->index(8, 7).data().toString(), QStringLiteral("unidentified"));
    // The table is a preview to read, so its cells must not offer selection.
    EXPECT_FALSE(preview->tableModel()->flags(preview->tableModel()->index(0, 0)) & Qt::ItemIsSelectable);

    model->setFormat(ProjectAnalysis::ReportFormat::Csv);
    view.resize(900, 600);
    view.show();
    // Choosing the CSV format has to bring in the very widget found earlier, not a second table.
    EXPECT_EQ(view.resultsView()->currentBody(), preview);
    QTableView *table = preview->table();
    int width = 0;
    for (int c = 0; c < 8; ++c)
        width += table->horizontalHeader()->sectionSize(c);
    // The eight columns keep their widths, together 916, although the window is only 900 wide;
    // they are not squeezed to fit.
    EXPECT_EQ(width, 916);
}

TEST(CSVCellTest, ACellHoldsAtMostTwoLinesAndCutsTheSecond)
{
    QImage one(200, 60, QImage::Format_ARGB32);
    QImage long_(200, 60, QImage::Format_ARGB32);
    const QString title = QStringLiteral("A very long title that goes on across many lines of a narrow column");
    // The pairs hold pointers so that the loop paints into the images declared above and not into
    // copies.
    for (const auto &[image, text] : {std::pair{&one, QStringLiteral("Short")}, std::pair{&long_, title + title}}) {
        image->fill(Qt::white);
        // The painter lives for one turn of the loop, so painting has ended before the image is
        // read.
        QPainter painter(image);
        CSVTablePreview::csvCell(painter, QRect(0, 0, 162, CSVTablePreview::rowHeight()), text, 150, false, Qt::black);
    }
    // Returns the lowest row holding a pixel that is not pure white, or -1 for a blank image. Rows
    // count from 0, so ink that stays inside the cell gives a value below the row height.
    auto inkRows = [](const QImage &image) {
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    last = y;
            }
        }
        return last;
    };
    EXPECT_LT(inkRows(long_), CSVTablePreview::rowHeight()) << "nothing drawn past two lines";
    // Without this check a cell that cut the text after one line would pass the one above.
    EXPECT_GT(inkRows(long_), inkRows(one)) << "the long title takes its second line";

    // An underscore reaches below the font's line: "interview_raw.mov" must not read "interview raw.mov".
    QImage spaced(200, 60, QImage::Format_ARGB32);
    QImage underscored(200, 60, QImage::Format_ARGB32);
    // The two texts differ only in the underscore, and no letter in them reaches below the
    // baseline, so lower ink in the second image can come only from the underscore.
    for (const auto &[image, text] : {std::pair{&spaced, QStringLiteral("interview raw.mov")},
                                      std::pair{&underscored, QStringLiteral("interview_raw.mov")}}) {
        image->fill(Qt::white);
        QPainter painter(image);
        CSVTablePreview::csvCell(painter, QRect(0, 0, 162, CSVTablePreview::rowHeight()), text, 150, false, Qt::black);
    }
    EXPECT_GT(inkRows(underscored), inkRows(spaced)) << "the underscore is drawn whole";
}

} // namespace
