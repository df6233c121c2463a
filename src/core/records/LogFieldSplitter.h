#pragma once

#include "core/records/CSVLogger.h"

#include <QByteArrayView>
#include <QVarLengthArray>

#include <vector>

namespace CSVLogger {

// The byte form of parseCSVLine, for readers that go through a whole log (the history's load, the
// library scan): a doubled quote inside quotes is one quote, other quotes toggle the quoted state
// and are dropped, a comma outside quotes ends a field. Quotes and commas are ASCII, so no byte of
// a longer UTF-8 sequence is ever taken for one. Most fields are one run of the line's bytes and
// are not copied. Keeps its buffers from line to line; one per reader.
class LogFieldSplitter
{
public:
    struct Field
    {
        QByteArrayView bytes; // into the line, or into the splitter
        bool quoted = false;  // began with a quote
    };
    using Fields = QVarLengthArray<Field, columnCount + 2>;

    // The fields of one line (never none: an empty line is one empty field). The views last until
    // the next call and as long as `line`.
    const Fields &split(QByteArrayView line);

private:
    // The field that starts at p[i] of a line of `n` bytes, read in full: doubled quotes, quotes
    // inside the field. Answers where it ends (its comma, or n).
    qsizetype splitField(const char *p, qsizetype i, qsizetype n, Field &field);

    Fields m_fields;
    std::vector<char> m_scratch; // the text of fields that hold doubled or inner quotes
    qsizetype m_scratchUsed = 0;  // of m_scratch, by this line's fields
};

namespace detail {
// trimmedUtf8 of a text that starts or ends with a byte that may go.
QByteArrayView trimmedUtf8Ends(QByteArrayView text, bool quotesToo);
} // namespace detail

// QString::trimmed on valid UTF-8: white space as QChar::isSpace knows it, beyond ASCII too; with
// `quotesToo`, quotes as well, at either end and between the white space.
inline QByteArrayView trimmedUtf8(QByteArrayView text, bool quotesToo = false)
{
    // Asked of every line and several fields of it: nearly all start and end with a character
    // that stays, ASCII above the space, and a call to look closer was a twenty-fifth of a read.
    const auto stays = [quotesToo](char c) { return uchar(c) > ' ' && uchar(c) < 0x80 && !(quotesToo && c == '"'); };
    if (text.isEmpty() || (stays(text.front()) && stays(text.back())))
        return text;
    return detail::trimmedUtf8Ends(text, quotesToo);
}

} // namespace CSVLogger

// A row's fields are handed over in one copy of their bytes, not one by one: they are only ever
// appended, never made from uninitialised room.
Q_DECLARE_TYPEINFO(CSVLogger::LogFieldSplitter::Field, Q_PRIMITIVE_TYPE);
