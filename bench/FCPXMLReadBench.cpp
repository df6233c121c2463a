// Reading a large FCPXML timeline: 60,000 asset clips over 3,000 assets, a connected clip on every
// tenth, read with FCPXMLTimelineParser and, on the same file in the same run, checked by
// `xmllint --noout` (libxml2). Target: the reader takes at most xmllint's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target FCPXMLReadBench
//   build/bench/FCPXMLReadBench
//
// Both figures are the best of several passes: the reader's in this process, xmllint's over
// fresh processes (its process start, a millisecond or two, is part of its figure).

#include "core/timeline/FCPXMLTimelineParser.h"

#include "TimelineReaderBench.h"

#include <vector>

namespace {

constexpr int kFiles = 3000;
constexpr int kClipItems = 60000;

// An export as the editor writes it (1.10): formats and assets among the resources, the assets'
// files in media-rep children, the clips on one spine with their audio roles and connected clips.
QByteArray generateTimeline()
{
    QByteArray xml;
    xml.reserve(24 << 20);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n"
           "  <resources>\n    <format id=\"r0\" name=\"FFVideoFormat1080p2398\" frameDuration=\"1001/24000s\" "
           "width=\"1920\" height=\"1080\"/>\n";
    for (int file = 0; file < kFiles; ++file) {
        const QByteArray n = QByteArray::number(file);
        xml += "    <asset id=\"a" + n + "\" name=\"@creator" + QByteArray::number(file % 211) + " - Harbour at dusk, take " + n
               + " [abcDEF" + QByteArray::number(10000 + file) + "].mp4\" start=\"0s\" duration=\"1201200/24000s\" "
               "hasVideo=\"1\" format=\"r0\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\">\n"
               "      <media-rep kind=\"original-media\" src=\"file:///Volumes/Footage%20Drive/Project/clip%20" + n
               + ".mp4\"/>\n    </asset>\n";
    }
    xml += "  </resources>\n  <library>\n    <event name=\"Feature\">\n      <project name=\"Feature Cut v12\">\n"
           "        <sequence format=\"r0\" duration=\"3003000000/24000s\" tcStart=\"0s\">\n          <spine>\n";
    for (int item = 0; item < kClipItems; ++item) {
        const int file = (item * 7919) % kFiles;
        const QByteArray offset = QByteArray::number(qint64(item) * 50050) + "/24000s";
        xml += "            <asset-clip ref=\"a" + QByteArray::number(file) + "\" offset=\"" + offset
               + "\" name=\"take\" start=\"" + QByteArray::number(item % 500) + "s\" duration=\"48048/24000s\" "
               "format=\"r0\" tcFormat=\"NDF\" audioRole=\"dialogue\">\n"
               "              <adjust-volume amount=\"-6dB\"/>\n";
        if (item % 10 == 0) {
            xml += "              <asset-clip ref=\"a" + QByteArray::number((file + 1) % kFiles) + "\" lane=\"1\" offset=\""
                   + offset + "\" duration=\"24024/24000s\" audioRole=\"music\"/>\n";
        }
        xml += "            </asset-clip>\n";
    }
    xml += "          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>\n";
    return xml;
}

} // namespace

int main(int argc, char **argv)
{
    return compareReaderWithXmllint(argc, argv, "FCPXMLTimelineParser", QStringLiteral("feature.fcpxml"), generateTimeline(),
                                    [](const QString &path) { return FCPXMLTimelineParser(path).parse(); });
}
