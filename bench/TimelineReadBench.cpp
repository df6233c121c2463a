// Reading a large Premiere-style XML timeline: 60,000 clip items over 3,000 files (about 20 MB),
// read with XMLTimelineParser and, on the same file in the same run, checked by `xmllint --noout`
// (libxml2). Target: the reader takes at most xmllint's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target TimelineReadBench
//   build/bench/TimelineReadBench
//
// Both figures are the best of several passes: the reader's in this process, xmllint's over
// fresh processes (its process start, a millisecond or two, is part of its figure).

#include "core/timeline/XMLTimelineParser.h"

#include "TimelineReaderBench.h"

#include <vector>

namespace {

constexpr int kFiles = 3000;
constexpr int kClipItems = 60000;

// An export as an editor writes it: each clip item carries its name, its timing, its source points,
// a link block and its file, defined in full on first use and by id after that; ten video tracks.
QByteArray generateTimeline()
{
    QByteArray xml;
    xml.reserve(24 << 20);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
           "  <sequence id=\"sequence-1\">\n    <name>Feature Cut v12</name>\n    <duration>3000000</duration>\n"
           "    <rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>\n    <media>\n      <video>\n";
    std::vector<bool> defined(kFiles, false);
    const int perTrack = kClipItems / 10;
    for (int track = 0; track < 10; ++track) {
        xml += "        <track>\n";
        for (int i = 0; i < perTrack; ++i) {
            const int item = track * perTrack + i;
            const int file = (item * 7919) % kFiles;
            const QByteArray id = "file-" + QByteArray::number(file + 1);
            const qint64 start = qint64(i) * 50;
            xml += "          <clipitem id=\"clipitem-" + QByteArray::number(item + 1) + "\">\n"
                   "            <name>take " + QByteArray::number(file) + "</name>\n"
                   "            <enabled>TRUE</enabled>\n"
                   "            <start>" + QByteArray::number(start) + "</start>\n"
                   "            <end>" + QByteArray::number(start + 48) + "</end>\n"
                   "            <in>" + QByteArray::number(i % 500) + "</in>\n"
                   "            <out>" + QByteArray::number(i % 500 + 48) + "</out>\n";
            if (!defined[size_t(file)]) {
                defined[size_t(file)] = true;
                xml += "            <file id=\"" + id + "\">\n"
                       "              <name>@creator" + QByteArray::number(file % 211) + " - Harbour at dusk, take "
                       + QByteArray::number(file) + " [abcDEF" + QByteArray::number(10000 + file) + "].mp4</name>\n"
                       "              <pathurl>file://localhost/Volumes/Footage%20Drive/Project/clip%20"
                       + QByteArray::number(file) + ".mp4</pathurl>\n"
                       "              <rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>\n"
                       "              <duration>1200</duration>\n"
                       "              <media><video><samplecharacteristics><width>1920</width><height>1080</height>"
                       "</samplecharacteristics></video></media>\n"
                       "            </file>\n";
            } else {
                xml += "            <file id=\"" + id + "\"/>\n";
            }
            xml += "            <link><linkclipref>clipitem-" + QByteArray::number(item + 1)
                   + "</linkclipref><mediatype>video</mediatype><trackindex>" + QByteArray::number(track + 1)
                   + "</trackindex></link>\n"
                     "          </clipitem>\n";
        }
        xml += "        </track>\n";
    }
    xml += "      </video>\n    </media>\n  </sequence>\n</xmeml>\n";
    return xml;
}

} // namespace

int main(int argc, char **argv)
{
    return compareReaderWithXmllint(argc, argv, "XMLTimelineParser", QStringLiteral("feature.xml"), generateTimeline(),
                                    [](const QString &path) { return XMLTimelineParser(path).parse(); });
}
