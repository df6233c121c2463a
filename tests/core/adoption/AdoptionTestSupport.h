#pragma once

#include "WaitFor.h"
#include "core/media/tagsmodule/Exiv2Setup.h"

#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <utility>
#include <vector>

// Waits for a future while the test's event loop runs (and with it the local server).
template <typename T>
T awaitResult(QFuture<T> future, int milliseconds = kEventLimitMs)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, milliseconds));
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

namespace AdoptionFixtures {

// A small JPEG made by exiv2 with the IPTC texts given (an empty text is left out).
inline void writeJpeg(const QString &path, const char *creator, const char *credit, const char *caption)
{
    ImageMetadata::prepareExiv2();
    auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, path.toStdString());
    Exiv2::IptcData iptc;
    const std::pair<const char *, const char *> entries[] = {
        {"Iptc.Application2.Byline", creator},
        {"Iptc.Application2.Credit", credit},
        {"Iptc.Application2.Caption", caption},
    };
    for (const auto &[key, text] : entries) {
        if (*text) {
            Exiv2::StringValue value(text);
            iptc.add(Exiv2::IptcKey(key), &value);
        }
    }
    image->setIptcData(iptc);
    image->writeMetadata();
}

// Runs the system media processor; the tests that need one skip without it.
inline bool runFFmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << ffmpeg.readAllStandardError().constData();
        return false;
    }
    return true;
}

// A fifth of a second of test picture whose container comment holds `comment`.
inline void writeClip(const QString &path, const QString &comment)
{
    runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"), QStringLiteral("0.2"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
               QStringLiteral("-metadata"), QStringLiteral("comment=") + comment, QStringLiteral("-y"), path});
}

// A fifth of a second of silence as mp3, with the ID3v2 text frames given.
inline void writeMp3(const QString &path, const std::vector<std::pair<const char *, const char *>> &frames)
{
    runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=22050:cl=mono"), QStringLiteral("-t"), QStringLiteral("0.2"), QStringLiteral("-map_metadata"), QStringLiteral("-1"), QStringLiteral("-y"), path});
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    for (const auto &[id, text] : frames) {
        auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF8);
        frame->setText(TagLib::String(text, TagLib::String::UTF8));
        tag->addFrame(frame);
    }
    EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
}

} // namespace AdoptionFixtures
