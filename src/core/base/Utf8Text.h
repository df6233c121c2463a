#pragma once

#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <QVarLengthArray>

#include <cstring>
#include <optional>
#include <string>

// A text's UTF-8 for the moment, to look it up among texts kept as UTF-8 (the log's rows, a folder
// listing) without keeping a copy of its own.
namespace Utf8Text {

// Room for one text: most names fit on the stack.
using Room = QVarLengthArray<char, 512>;

// `text` as UTF-8 in `room`, valid until the room changes. None for a text that no UTF-8 can hold
// (a lone surrogate): encoded as replaced, it would answer for a text holding U+FFFD.
inline std::optional<QByteArrayView> of(QStringView text, Room &room)
{
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    room.resize(utf8.requiredSpace(text.size()));
    const char *const end = utf8.appendToBuffer(room.data(), text);
    if (utf8.hasError())
        return std::nullopt;
    return QByteArrayView(room.data(), end - room.data());
}

// Whether every byte of `bytes` is ASCII. Eight bytes at a time: the search index and the library
// scan ask it of every field and name of a long list.
inline bool isAscii(QByteArrayView bytes)
{
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    quint64 seen = 0;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        seen |= word;
    }
    for (; at < end; ++at)
        seen |= uchar(*at);
    return (seen & 0x8080808080808080ULL) == 0;
}

// The length of the well-formed UTF-8 sequence that starts at `p`, a byte beyond ASCII, and ends
// by `end`; 0 when none does. Well-formed as Unicode defines it (no overlong form, no surrogate,
// nothing past U+10FFFF): exactly what Qt's decoder takes without replacing it. One rule for the
// log's reader and for the passes that decode characters as they check them.
inline qsizetype sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// `utf8` (valid UTF-8) in lower case, as QString::toLower() gives it, into `lowered`, for the
// characters most names are made of: ASCII, Latin-1, the Cyrillic alphabet, general punctuation,
// the CJK and kana blocks, and emoji. False at the first other character, whose case only Qt's
// tables tell; `lowered` then holds part of the text. Decoding a name to text and back took a
// library scan a fifth of its time.
inline bool lowerCommon(QByteArrayView utf8, std::string &lowered)
{
    lowered.clear();
    lowered.reserve(size_t(utf8.size()));
    const auto *const bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    const auto continued = [&](qsizetype at, qsizetype count) {
        if (at + count >= size)
            return false;
        for (qsizetype i = 1; i <= count; ++i) {
            if ((bytes[at + i] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
    for (qsizetype at = 0; at < size;) {
        unsigned char lead = bytes[at];
        if (lead < 0x80) {
            lowered.push_back(char(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead));
            ++at;
            continue;
        }
        if (lead == 0xC2 || lead == 0xC3 || lead == 0xD0 || lead == 0xD1) {
            if (!continued(at, 1))
                return false;
            unsigned char next = bytes[at + 1];
            if (lead == 0xC3 && next <= 0x9E && next != 0x97) {
                next += 0x20; // U+00C0 to U+00DE, but for U+00D7
            } else if (lead == 0xD0 && next <= 0x8F) {
                lead = 0xD1; // U+0400 to U+040F become U+0450 to U+045F
                next += 0x10;
            } else if (lead == 0xD0 && next <= 0x9F) {
                next += 0x20; // U+0410 to U+041F become U+0430 to U+043F
            } else if (lead == 0xD0 && next <= 0xAF) {
                lead = 0xD1; // U+0420 to U+042F become U+0440 to U+044F
                next -= 0x20;
            } else if (lead == 0xD1 && next >= 0xA0) {
                return false; // U+0460 on: the historic letters, in pairs
            }
            lowered.push_back(char(lead));
            lowered.push_back(char(next));
            at += 2;
            continue;
        }
        // U+2000 to U+20FF, U+3000 to U+9FFF, U+1F000 to U+1FFFF: no letter of them has a case.
        qsizetype length = 0;
        if (lead == 0xE2 && continued(at, 2) && bytes[at + 1] <= 0x83)
            length = 3;
        else if (lead >= 0xE3 && lead <= 0xE9 && continued(at, 2))
            length = 3;
        else if (lead == 0xF0 && continued(at, 3) && bytes[at + 1] == 0x9F)
            length = 4;
        if (length == 0)
            return false;
        lowered.append(utf8.data() + at, size_t(length));
        at += length;
    }
    return true;
}

} // namespace Utf8Text
