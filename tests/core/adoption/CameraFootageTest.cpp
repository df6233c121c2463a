/*
 * Checks how camera footage is recognised from a file's name and from what a media probe reports
 * about it. Each test walks a table of cases and passes the case's name or values to failure
 * messages, so one bad row does not hide the rest. CameraFootage sees only strings here: the paths
 * name no real files, so its verdicts must come from the text alone. FileProbe::parseReport is fed
 * report text directly, without running a processor.
 */
#include "core/adoption/CameraFootage.h"
#include "core/adoption/FileProbe.h"

#include <gtest/gtest.h>

TEST(CameraFootageTest, NamesAndDatesOfCameraFiles)
{
    // The near misses matter most. VID_.mp4 counts but VID_summer.mp4 does not, so letters after
    // that prefix rule a name out. IMG_1234 counts as .MOV but not as .JPG, and the lower-case
    // dji_ name shows that letter case is ignored. A .braw, .R3D or .mxf ending is enough whatever
    // the name. The date is cut from eight digits without a calendar check: 20241399 becomes
    // 2024-13-99, while DJI_0001 has too few digits and gives none.
    const struct
    {
        const char *name;
        bool original;
        const char *date; // nullptr: none
    } cases[] = {
        {"DJI_20240115143022_0001_D.MP4", true, "2024-01-15"},
        {"PXL_20231224_181500123.mp4", true, "2023-12-24"},
        {"VID_20240301_101010.mp4", true, "2024-03-01"},
        {"VID_summer.mp4", false, nullptr},
        {"VID_.mp4", true, nullptr},
        {"GH010123.MP4", true, nullptr},
        {"GX014567.MP4", true, nullptr},
        {"GOPR0042.MP4", true, nullptr},
        {"IMG_1234.MOV", true, nullptr},
        {"IMG_1234.JPG", false, nullptr},
        {"PRO_VID_20240102_090000_00_001.mp4", true, "2024-01-02"},
        {"clip.braw", true, nullptr},
        {"A001_C002.R3D", true, nullptr},
        {"take.mxf", true, nullptr},
        {"DJI_0001.MP4", true, nullptr},
        {"dji_20241399_x.mp4", true, "2024-13-99"},
        {"holiday.mp4", false, nullptr},
    };
    for (const auto &c : cases) {
        const QString path = QStringLiteral("/footage/") + QString::fromUtf8(c.name);
        EXPECT_EQ(CameraFootage::detectCategoryFromFile(path).has_value(), c.original) << c.name;
        if (c.original) {
            EXPECT_EQ(*CameraFootage::detectCategoryFromFile(path), SourceCategory::OriginalFootage) << c.name;
        }
        // The date is checked for names that are no camera's too, since it is read independently
        // of the category. The first branch spells out the optional type so that std::nullopt can
        // convert to it.
        EXPECT_EQ(CameraFootage::extractFilenameDate(path),
                  c.date ? std::optional<QString>(QString::fromUtf8(c.date)) : std::nullopt)
            << c.name;
    }
}

TEST(CameraFootageTest, MakersEncodersAndHandlersOfCameraFootage)
{
    // One filled text is enough when it names a camera maker, whichever of the four it is. Apple
    // as the make counts with a .mov file but not with .mkv, while Apple ProRes as the encoder
    // counts with .mov. Lavf60.3.100 with VideoHandler names no camera and gives nothing. With all
    // four texts empty the extension decides alone: .mxf counts, .mp4 does not.
    const struct
    {
        const char *make, *encoder, *handler, *camera, *file;
        bool original;
    } cases[] = {
        {"", "", "GoPro AVC", "", "a.mp4", true},
        {"", "DJI Mavic", "", "", "a.mp4", true},
        {"DJI", "", "", "", "a.mp4", true},
        {"Apple", "", "", "", "a.mov", true},
        {"Apple", "", "", "", "a.mkv", false},
        {"samsung", "", "", "Galaxy S23 Ultra", "a.mp4", true},
        {"", "", "", "Canon EOS R5", "a.mp4", true},
        {"", "Apple ProRes 422 HQ", "", "", "a.mov", true},
        {"", "Lavf60.3.100", "VideoHandler", "", "a.mp4", false},
        {"", "", "", "", "a.mxf", true},
        {"", "", "", "", "a.mp4", false},
    };
    for (const auto &c : cases) {
        const auto category = CameraFootage::detectCategoryFromMetadata(QString::fromUtf8(c.make), QString::fromUtf8(c.encoder), QString::fromUtf8(c.handler), QString::fromUtf8(c.camera),
                                                                        QStringLiteral("/in/") + QString::fromUtf8(c.file));
        EXPECT_EQ(category.has_value(), c.original) << c.make << "|" << c.encoder << "|" << c.handler << "|" << c.file;
    }
}

TEST(CameraFootageTest, ReportValuesComeFromTheFirstLineThatGivesThem)
{
    using FileProbe::Report;
    // The expected values stand in the order date, camera, make, encoder, handler name. Each field
    // keeps the first usable value, whichever block it stands in: in the first case the encoder
    // stays Lavf60.3.100 although a later block names another, while the handler comes from that
    // later block because the first has none. A date of 2023 without dashes does not take the
    // field, so the next line still can. The com.apple.quicktime.make line fills no make, which
    // leaves it to the manufacturer line.
    const struct
    {
        const char *name;
        const char *report;
        Report expected;
    } cases[] = {
        {"two creation_time lines",
         "  Metadata:\n    creation_time   : 2024-01-15T10:23:45.000000Z\n    encoder         : Lavf60.3.100\n"
         "    Metadata:\n      creation_time   : 2019-07-01T00:00:00.000000Z\n      handler_name    : GoPro AVC\n"
         "      encoder         : GoPro AVC encoder\n",
         {QStringLiteral("2024-01-15"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("Lavf60.3.100"), QStringLiteral("GoPro AVC")}},
        {"a date without dashes, then a creation_time",
         "    date            : 2023\n    creation_time   : 2023-05-06T07:08:09Z\n", {QStringLiteral("2023-05-06"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {"a title with a model in it", "    title           : My model train\n    model           : HERO11\n",
         {QStringLiteral(""), QStringLiteral("My model train"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {"company_name fills the camera and the make",
         "    company_name    : Blackmagic Design\n    make            : Other\n",
         {QStringLiteral(""), QStringLiteral("Blackmagic Design"), QStringLiteral("Blackmagic Design"), QStringLiteral(""), QStringLiteral("")}},
        {"a maxrate line is no camera", "    maxrate model   : 4000k\n    com.apple.quicktime.model: iPhone 15 Pro\n"
         "    com.apple.quicktime.make: Apple\n    manufacturer    : Later\n",
         {QStringLiteral(""), QStringLiteral("iPhone 15 Pro"), QStringLiteral("Later"), QStringLiteral(""), QStringLiteral("")}},
        {"empty values and lines without a colon are skipped",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/clip.mp4':\n    encoder         :\n    no colon here\n"
         "\tencoder\t:\tLavf61\t\n",
         {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("Lavf61"), QStringLiteral("")}},
        {"a modification date", "    modification_date: 2022-02-02 10:00\n", {QStringLiteral("2022-02-02"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
    };
    for (const auto &c : cases) {
        const Report found = FileProbe::parseReport(QString::fromUtf8(c.report));
        // Fields are compared one by one so that a failure shows which value was read wrongly.
        EXPECT_EQ(found.date, c.expected.date) << c.name;
        EXPECT_EQ(found.camera, c.expected.camera) << c.name;
        EXPECT_EQ(found.make, c.expected.make) << c.name;
        EXPECT_EQ(found.encoder, c.expected.encoder) << c.name;
        EXPECT_EQ(found.handlerName, c.expected.handlerName) << c.name;
    }
}
