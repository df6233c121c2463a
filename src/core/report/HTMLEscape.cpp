/*
 * Replaces the characters that could break out of element text or a double-quoted attribute,
 * copying the stretches between them whole, and tests addresses for a web scheme.
 */
#include "core/report/HTMLEscape.h"

namespace ProjectAnalysis {

void appendHtmlEscaped(QString &out, QStringView text)
{
    // Start of the stretch not yet copied. For "a&b" the loop appends "a" and the reference and
    // moves this to 2; the tail "b" follows after the loop.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1String reference;
        switch (text[i].unicode()) {
        case u'&':
            reference = QLatin1String("&amp;");
            break;
        case u'<':
            reference = QLatin1String("&lt;");
            break;
        case u'>':
            reference = QLatin1String("&gt;");
            break;
        case u'"':
            reference = QLatin1String("&quot;");
            break;
        default:
            continue;
        }
        out += text.sliced(plain, i - plain);
        out += reference;
        plain = i + 1;
    }
    out += text.sliced(plain);
}

QString htmlEscaped(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    appendHtmlEscaped(out, text);
    return out;
}

bool isWebLink(QStringView address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace ProjectAnalysis
