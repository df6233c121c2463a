#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

// Text files written by programs that predate UTF-8 everywhere, as session exports from older
// systems are. Pure; any thread.
namespace LegacyTextDecoding {

// UTF-16 when the bytes begin with its byte-order mark or with an ASCII character and a zero
// byte (in either order); else UTF-8 when they are valid UTF-8; otherwise Windows-1252 when the
// text has CRLF line ends, else Mac Roman. The byte-order mark that begins the text is dropped
// (one: a second is a character of the text). Every byte sequence decodes.
QString decodeSessionText(const QByteArray &bytes);

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252, MacRoman };

// The choice decodeSessionText makes, taken over a file handed in pieces, so that a file of any
// size can be decoded without being held whole.
class EncodingGuess
{
public:
    void add(QByteArrayView piece);
    // Once true, no later piece can change encoding().
    bool settled() const;
    Encoding encoding() const;

private:
    QByteArray m_start; // the first two bytes
    std::optional<Encoding> m_utf16;
    bool m_sawCRLF = false;
    bool m_lastWasCR = false;
    bool m_invalidUtf8 = false;
    int m_continuations = 0; // continuation bytes still owed by the sequence begun
    uchar m_secondLow = 0x80; // the range the next (second) byte must fall in
    uchar m_secondHigh = 0xBF;
};

// Decodes pieces of a text in one encoding; a sequence split between two pieces is joined, and a
// byte-order mark at the start is dropped.
class PieceDecoder
{
public:
    explicit PieceDecoder(Encoding encoding);
    QString decode(QByteArrayView piece);
    // What a sequence left unfinished at the end decodes to: a replacement character, or nothing.
    QString finish() const;

private:
    Encoding m_encoding;
    QStringDecoder m_decoder;
    qint64 m_bytes = 0;
};

QString fromWindows1252(QByteArrayView bytes);
QString fromMacRoman(QByteArrayView bytes);

} // namespace LegacyTextDecoding
