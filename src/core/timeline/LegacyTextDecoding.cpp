#include "core/timeline/LegacyTextDecoding.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace LegacyTextDecoding {

namespace {

// Bytes 0x80 to 0x9F; the five that the code page leaves undefined stand for themselves, as the
// system's own conversion does. Bytes from 0xA0 on are Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kMacRomanHigh{
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes.at(i));
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString fromMacRoman(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes.at(i));
        text[i] = QChar(byte >= 0x80 ? kMacRomanHigh[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString decodeSessionText(const QByteArray &bytes)
{
    EncodingGuess guess;
    guess.add(bytes);
    PieceDecoder decoder(guess.encoding());
    // Two statements: the operands of + may be evaluated in either order, and finish() must see
    // every byte that decode() took.
    QString text = decoder.decode(bytes);
    return text + decoder.finish();
}

void EncodingGuess::add(QByteArrayView piece)
{
    // UTF-16, as newer exports may be written: by its byte-order mark, or by an ASCII first
    // character beside a zero byte.
    if (m_start.size() < 2) {
        m_start += piece.first(std::min<qsizetype>(piece.size(), 2 - m_start.size()));
        if (m_start.size() == 2) {
            if (m_start == "\xff\xfe" || (m_start.at(0) > 0 && m_start.at(1) == 0))
                m_utf16 = Encoding::Utf16LE;
            else if (m_start == "\xfe\xff" || (m_start.at(0) == 0 && m_start.at(1) > 0))
                m_utf16 = Encoding::Utf16BE;
        }
    }
    if (settled())
        return;
    for (const char c : piece) {
        const uchar byte = uchar(c);
        if (byte == '\n' && m_lastWasCR)
            m_sawCRLF = true;
        m_lastWasCR = byte == '\r';
        if (m_invalidUtf8)
            continue;
        // UTF-8 as the standard bounds it: no overlong form, no surrogate, nothing past U+10FFFF.
        if (m_continuations > 0) {
            if (byte < m_secondLow || byte > m_secondHigh) {
                m_invalidUtf8 = true;
                continue;
            }
            m_secondLow = 0x80;
            m_secondHigh = 0xBF;
            --m_continuations;
        } else if (byte >= 0x80) {
            if (byte >= 0xC2 && byte <= 0xDF) {
                m_continuations = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                m_continuations = 2;
                m_secondLow = byte == 0xE0 ? 0xA0 : 0x80;
                m_secondHigh = byte == 0xED ? 0x9F : 0xBF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                m_continuations = 3;
                m_secondLow = byte == 0xF0 ? 0x90 : 0x80;
                m_secondHigh = byte == 0xF4 ? 0x8F : 0xBF;
            } else {
                m_invalidUtf8 = true;
            }
        }
    }
}

bool EncodingGuess::settled() const
{
    return m_utf16 || (m_invalidUtf8 && m_sawCRLF);
}

Encoding EncodingGuess::encoding() const
{
    if (m_utf16)
        return *m_utf16;
    if (!m_invalidUtf8 && m_continuations == 0)
        return Encoding::Utf8;
    return m_sawCRLF ? Encoding::Windows1252 : Encoding::MacRoman;
}

PieceDecoder::PieceDecoder(Encoding encoding)
    : m_encoding(encoding)
    , m_decoder(encoding == Encoding::Utf16LE   ? QStringDecoder::Utf16LE
                : encoding == Encoding::Utf16BE ? QStringDecoder::Utf16BE
                                                : QStringDecoder::Utf8)
{
}

QString PieceDecoder::decode(QByteArrayView piece)
{
    QString text;
    switch (m_encoding) {
    case Encoding::Windows1252:
        return fromWindows1252(piece);
    case Encoding::MacRoman:
        return fromMacRoman(piece);
    case Encoding::Utf8:
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        text = m_decoder.decode(piece);
        break;
    }
    // The decoder drops the byte-order mark that begins the text, and only that one: a second is
    // a character of the text.
    m_bytes += piece.size();
    return text;
}

QString PieceDecoder::finish() const
{
    // Only UTF-16 can end unfinished: UTF-8 is chosen only for text that is whole. A dropped
    // byte-order mark took two bytes and gave no unit, so the count of bytes alone decides.
    const bool utf16 = m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE;
    return utf16 && m_bytes % 2 != 0 ? QString(QChar::ReplacementCharacter) : QString();
}

} // namespace LegacyTextDecoding
