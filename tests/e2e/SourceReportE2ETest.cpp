/*
 * Drives the report screen from a dropped file to exported overlays. The fixture makes two real
 * clips, logs one download for each, and writes the same two-clip edit in two timeline formats.
 * Each timeline then gets its own presenter and view: a simulated drop starts the analysis, and
 * the test waits for the report text before it reads the matched sources from the presenter. The
 * exports come last, with the file dialog's answer set before each one, and the written files are
 * parsed again to count their overlay elements.
 */
#include "WaitFor.h"
#include "MediaToolTest.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportDropZone.h"
#include "ui/report/ReportResultsView.h"
#include "ui/widgets/FileDialogs.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// The report screen over the real analysis and generators: two clips made by the media processor
// and logged as downloads, cut into an FCPXML and a Premiere-style XML timeline.
class SourceReportE2ETest : public MediaToolTest
{
protected:
    // The number of elements named `element`; fails the test on malformed XML.
    static int countElements(const QByteArray &xml, const QString &element)
    {
        // Reads token by token without building a tree. The loop also ends on malformed input,
        // because atEnd() turns true after an error, so the error check has to follow it; without
        // that check a broken file would just give a low count.
        QXmlStreamReader reader(xml);
        int count = 0;
        while (!reader.atEnd()) {
            // Counting start tokens only makes an element with both an opening and a closing tag
            // count once.
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
                ++count;
        }
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        return count;
    }
};

TEST_F(SourceReportE2ETest, DroppedTimelinesGiveADetailedReportAndOverlaysThatParse)
{
    settings().setOnboardingStep(3);
    // The library folder must exist before the clips are generated straight into it.
    QDir().mkpath(library().folder());
    // Three seconds at 25 frames a second is 75 frames, which is the 75/25s the FCPXML below gives
    // as the asset's duration.
    const QString harbour = generate(library().folder() + QStringLiteral("/harbour-dawn.mp4"),
                                     lavfi(QStringLiteral("testsrc=size=320x240:rate=25:duration=3"))
                                         + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    const QString rain = generate(library().folder() + QStringLiteral("/city-rain.mp4"),
                                  lavfi(QStringLiteral("smptebars=size=320x240:rate=25:duration=3"))
                                      + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // The logged filename equals the clip's name on disk and in both timelines, which ties a
    // timeline clip to its download. Appended shows that the row is new, so the log starts with
    // exactly the entries the test describes.
    ASSERT_EQ(library().log().log(
        {.handle = QStringLiteral("harbourcam"),
         .displayName = QStringLiteral("Harbour Cam"),
         .title = QStringLiteral("Harbour at dawn"),
         .url = QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("aaaaaaaaaaa"),
         .filename = QStringLiteral("harbour-dawn.mp4")}),
              CSVLogger::LogOutcome::Appended);
    // The second download comes from another site and has a numeric id, so the report has to
    // handle both kinds of source in one timeline.
    ASSERT_EQ(library().log().log(
        {.handle = QStringLiteral("rainyday"),
         .displayName = QStringLiteral("Rainy Day"),
         .title = QStringLiteral("City in the rain"),
         .url = QStringLiteral("https://vimeo.com/12345678"),
         .uploadDate = QStringLiteral("20240202"),
         .videoId = QStringLiteral("12345678"),
         .filename = QStringLiteral("city-rain.mp4")}),
              CSVLogger::LogOutcome::Appended);

    const QString harbourURL = QUrl::fromLocalFile(harbour).toString();
    const QString rainURL = QUrl::fromLocalFile(rain).toString();
    // The spine plays the first clip for 50/25s, or two seconds, and the second from there for
    // 25/25s, or one second. The frame duration of 1/25s is where the expected rate of 25 comes
    // from. Both addresses go into a single arg() call, so a percent sign followed by a digit in
    // the first one cannot be taken for a placeholder of the second.
    const QString fcpxml = writeFile(
        QStringLiteral("exports/Harbour Film.fcpxml"),
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.10'><resources>"
                       "<format id='r0' frameDuration='1/25s' width='1920' height='1080'/>"
                       "<asset id='r1' name='harbour-dawn.mp4' src='%1' duration='75/25s'/>"
                       "<asset id='r2' name='city-rain.mp4' src='%2' duration='75/25s'/>"
                       "</resources><library><event><project name='Harbour Film'><sequence format='r0'><spine>"
                       "<asset-clip ref='r1' offset='0s' duration='50/25s'/>"
                       "<asset-clip ref='r2' offset='50/25s' duration='25/25s'/>"
                       "</spine></sequence></project></event></library></fcpxml>\n")
            .arg(harbourURL, rainURL)
            .toUtf8());
    // The same edit in frames: 0 to 50 and 50 to 75 on a timebase of 25. Because it matches the
    // FCPXML cut for cut, the loop below can hold both formats to one set of expectations.
    const QString premiere = writeFile(
        QStringLiteral("exports/harbour-cut.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
                       "<sequence id=\"sequence-1\"><name>Main Cut</name><rate><timebase>25</timebase></rate>\n"
                       "<media><video><track>\n"
                       "<clipitem id=\"c1\"><name>a</name><start>0</start><end>50</end><in>0</in><out>50</out>"
                       "<file id=\"f1\"><name>harbour-dawn.mp4</name><pathurl>%1</pathurl></file></clipitem>\n"
                       "<clipitem id=\"c2\"><name>b</name><start>50</start><end>75</end><in>0</in><out>25</out>"
                       "<file id=\"f2\"><name>city-rain.mp4</name><pathurl>%2</pathurl></file></clipitem>\n"
                       "</track></video></media></sequence>\n</xmeml>\n")
            .arg(harbourURL, rainURL)
            .toUtf8());

    for (const QString &timeline : {fcpxml, premiere}) {
        SCOPED_TRACE(timeline.toStdString());
        auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared());
        ProjectAnalysisView view(model);
        view.show();
        QMimeData data;
        // A file dropped from a desktop arrives as a list of local file URLs, so the event carries
        // one here too.
        data.setUrls({QUrl::fromLocalFile(timeline)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event comes before the drop, as in a real drag, where a widget has to accept
        // the drag before it can receive the drop. sendEvent returns only after delivery, so the
        // mime data on the stack outlives both events.
        QApplication::sendEvent(view.dropZone(), &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &drop);
        // Report text appearing is the sign that the analysis is done; the model is read only
        // after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.resultsView()->bodyText().isEmpty(); }, 60000));

        EXPECT_TRUE(model->readError().isEmpty()) << model->readError().toStdString();
        EXPECT_EQ(model->fps(), 25);
        QStringList ids;
        for (const MatchedSource &source : model->sources())
            ids << source.videoId;
        // The order matters as well as the ids: the sources are expected in the order in which the
        // timeline first uses them.
        EXPECT_EQ(ids, (QStringList{QStringLiteral("aaaaaaaaaaa"), QStringLiteral("12345678")}));
        const QString report = view.resultsView()->bodyText();
        // At 25 frames a second, frame 50 is 00:00:02:00 and frame 75 is 00:00:03:00, so the
        // second clip starts exactly where the first one ends.
        for (const char *expected : {"Harbour at dawn", "City in the rain", "00:00:00:00 - 00:00:02:00",
                                     "00:00:02:00 - 00:00:03:00"})
            EXPECT_TRUE(report.contains(QString::fromUtf8(expected))) << expected << "\n" << report.toStdString();

        const QString fcpOut = homePath(QStringLiteral("overlays/overlay.fcpxml"));
        const QString premiereOut = homePath(QStringLiteral("overlays/overlay.xml"));
        QDir().mkpath(homePath(QStringLiteral("overlays")));
        // Both timelines export to the same paths. Without the removal, the files of the first
        // round would satisfy the waits of the second at once and their old contents would be
        // counted.
        QFile::remove(fcpOut);
        QFile::remove(premiereOut);
        // The answer has to be in place before the export starts, so that the path is ready when
        // the export asks where to save.
        FileDialogs::setNextAnswerForTesting(fcpOut);
        model->exportFCPXML();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(fcpOut); }, kEventLimitMs));
        FileDialogs::setNextAnswerForTesting(premiereOut);
        model->exportPremiereXML();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(premiereOut); }, kEventLimitMs));
        // One overlay for each of the two clips on the timeline: a title element in the FCPXML, a
        // generatoritem in the Premiere XML.
        EXPECT_EQ(countElements(readFile(fcpOut), QStringLiteral("title")), 2);
        EXPECT_EQ(countElements(readFile(premiereOut), QStringLiteral("generatoritem")), 2);
    }
}

} // namespace
