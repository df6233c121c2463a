#pragma once

#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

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

} // namespace Utf8Text
