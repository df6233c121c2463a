#include "core/tools/ProcessLineSplitter.h"

#include <QStringDecoder>

#include <utility>

ProcessLineSplitter::ProcessLineSplitter(LineHandler onLine)
    : m_onLine(std::move(onLine))
{}

void ProcessLineSplitter::feed(QByteArrayView bytes)
{
    qsizetype start = 0;
    // Only the new bytes are searched, so a long unfinished line costs linear time overall.
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        const QByteArrayView piece = bytes.sliced(start, end - start);
        if (m_pending.isEmpty()) {
            deliver(piece);
        } else {
            m_pending.append(piece);
            deliver(m_pending);
            m_pending.clear();
        }
        start = end + 1;
    }
    m_pending.append(bytes.sliced(start));
}

void ProcessLineSplitter::finish()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray last = std::exchange(m_pending, {});
    deliver(last);
}

std::optional<QString> ProcessLineSplitter::decode(QByteArrayView line)
{
    // Stateless: a multi-byte sequence cut off at the end of the line is an error here, not
    // something to wait for. A byte-order mark is kept as a character, like any other bytes.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless
                               | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(line);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void ProcessLineSplitter::deliver(QByteArrayView line) const
{
    if (!m_onLine)
        return;
    if (std::optional<QString> text = decode(line))
        m_onLine(*text);
}
