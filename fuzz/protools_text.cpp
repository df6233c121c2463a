// A Pro Tools session exported as text, in whichever encoding its editor wrote.
#include "FuzzSupport.h"

#include "core/timeline/LegacyTextDecoding.h"
#include "core/timeline/ProToolsSessionText.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = bytes(data, size);
    const QString decoded = LegacyTextDecoding::decodeSessionText(raw);
    // A file holding nothing but a byte order mark has no text behind it, so for these three an
    // empty result is allowed; any other non-empty input must yield some text.
    const bool onlyByteOrderMark = raw == "\xef\xbb\xbf" || raw == "\xff\xfe" || raw == "\xfe\xff";
    check(raw.isEmpty() || onlyByteOrderMark || !decoded.isEmpty(), "every byte sequence decodes");
    const ProToolsSessionText::Session session = ProToolsSessionText::read(decoded);
    check(session.fps > 0, "the frame rate is positive");
    for (const ProToolsSessionText::PTClip &clip : session.clips) {
        check(!clip.clipName.isEmpty() && clip.state != QLatin1String("Muted"), "only named, unmuted clips");
        // The result is dropped: the call is here only to run the conversion on whatever text the
        // clip holds.
        ProToolsSessionText::tcToFrames(clip.startTC, session.fps);
        // A time that cannot be placed gives no value and passes; only a value that is given must
        // be zero or more.
        if (const auto frames = ProToolsSessionText::timeToFrames(clip.endTC, session))
            check(*frames >= 0, "a placed time is no negative frame");
        ProToolsSessionText::resolveClipFile(clip.clipName, session.fileNames);
    }
    return 0;
}
