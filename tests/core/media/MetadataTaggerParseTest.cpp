/*
 * Feeds the parser dumps made of key=value lines and checks which address it takes from them, and
 * whether that address came from a crvt-src: tag or from a plain fallback key. A single table
 * drives the test, one dump and one expected result per row, with nullopt where no address may be
 * found. No file or media processor is involved.
 */
#include "../download/QStringPrinter.h"
#include "core/media/MetadataTagger.h"

#include <gtest/gtest.h>

using MetadataTagger::EmbeddedSourceURL;

TEST(MetadataTaggerParse, ATaggedValueWinsOverEveryFallback)
{
    struct Case
    {
        const char *name;
        const char *dump;
        std::optional<EmbeddedSourceURL> expected;
    };
    // The second field tells the two origins apart: true for an address behind the crvt-src:
    // prefix, false for one found bare under a fallback key.
    const auto tagged = [](const char *url) { return EmbeddedSourceURL{QString::fromUtf8(url), true}; };
    const auto fallback = [](const char *url) { return EmbeddedSourceURL{QString::fromUtf8(url), false}; };
    // The dumps are C++ literals, so "v\\=1" reaches the parser as "v\=1" and must come out as
    // "v=1". An escaped equals sign does not end the key either: "my\\=key" is a key of its own,
    // not a fallback key, and the website line after it wins. A prefix with no usable address
    // behind it does not end the search, as the first row shows: the bare id is passed over and
    // the comment line supplies the address.
    const Case cases[] = {
        {"video-id tag passed over, comment tag wins",
         ";FFMETADATA1\ndescription=crvt-src:dQw4w9WgXcQ\ncomment=crvt-src:https://v.example/watch?v=1\n",
         tagged("https://v.example/watch?v=1")},
        {"tag under any key, after a fallback",
         "website=https://site.example/\ntitle=crvt-src:https://t.example/a\n", tagged("https://t.example/a")},
        {"only a website", ";FFMETADATA1\ntitle=x\nwebsite=https://site.example/page\n",
         fallback("https://site.example/page")},
        {"earlier fallback wins", "purl=https://one.example/\nurl=https://two.example/\n",
         fallback("https://one.example/")},
        {"key and prefix in capitals, address up to the blank",
         "COMMENT=CRVT-SRC: https://a.example/x more text\n", tagged("https://a.example/x")},
        {"escaped equals sign", "comment=crvt-src:https://a.example/w?v\\=1&t\\=2\n",
         tagged("https://a.example/w?v=1&t=2")},
        {"escaped semicolon, hash and backslash", "comment=crvt-src:https://a.example/p?b\\=1\\;c\\=2\\#frag\\\\x\n",
         tagged("https://a.example/p?b=1;c=2#frag\\x")},
        {"escaped equals sign in a key", "my\\=key=https://a.example/\nwebsite=https://w.example/\n",
         fallback("https://w.example/")},
        {"scheme in capitals", "comment=crvt-src:HTTPS://a.example/\n", std::nullopt},
        {"bare prefix", "comment=crvt-src:\n", std::nullopt},
        {"address then bare prefix", "comment=https://a.example/x crvt-src:\n", fallback("https://a.example/x")},
        {"empty", "", std::nullopt},
        {"no equals sign", ";FFMETADATA1\n[STREAM]\nhttps://a.example/\n", std::nullopt},
        {"quote ends the address", "comment=crvt-src:https://a.example/x\"y\n", tagged("https://a.example/x")},
        {"carriage returns and blanks around", "\r\n  comment = crvt-src:https://a.example/  \r\n",
         tagged("https://a.example/")},
        {"address in a key outside the five", "title=https://a.example/\n", std::nullopt},
        {"empty value", "comment=\nurl=https://u.example/\n", fallback("https://u.example/")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetadataTagger::parseEmbeddedSourceURL(QString::fromUtf8(c.dump)), c.expected) << c.name;
}
