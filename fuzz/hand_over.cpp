// Texts handed to the application through its address scheme, by a web page's bookmarklet or by
// a second copy of the application.
#include "FuzzSupport.h"

#include "app/URLHandOver.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString raw = text(data, size);
    const IncomingURL incoming = parseIncomingURL(raw);
    if (incoming.outcome != IncomingURLOutcome::OpenAddress)
        return 0;
    // Measured on the decoded text, not on size: one invalid input byte becomes U+FFFD, which
    // counts as three bytes here.
    check(raw.toUtf8().size() <= maxIncomingURLBytes, "a hand-over longer than the limit is refused");
    check(!incoming.address.isEmpty(), "an opened address is not empty");
    check(!holdsControlCharacter(incoming.address), "an opened address holds no control character");
    // These belong to the Unicode "format" category, so the control check above lets them through:
    // U+202E passes there and is caught here. All lie in the basic plane, so comparing single
    // UTF-16 units misses none.
    const bool hidden = std::any_of(incoming.address.cbegin(), incoming.address.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF;
    });
    check(!hidden, "an opened address holds no bidirectional or zero-width character");
    return 0;
}
