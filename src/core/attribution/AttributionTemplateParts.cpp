#include "core/attribution/AttributionTemplateParts.h"

namespace AttributionFormatter {

namespace {

const QChar Open(u'{');
const QChar Close(u'}');
const QChar LineBreak(u'\n');

QString withoutOptionalMark(QString name)
{
    if (name.endsWith(u'?'))
        name.chop(1);
    return name;
}

} // namespace

QStringList parsedTokenNames(const QString &format)
{
    QStringList names;
    QString name;
    bool inside = false;
    for (const QChar c : format) {
        if (c == Open) {
            name.clear();
            inside = true;
        } else if (c == Close) {
            if (inside)
                names.append(withoutOptionalMark(name));
            inside = false;
        } else if (inside) {
            name.append(c);
        }
    }
    return names;
}

TemplateParts parseParts(const QString &format)
{
    TemplateParts parts;
    QString buffer;
    bool inToken = false;
    const auto flush = [&] {
        if (!buffer.isEmpty())
            parts.append(buffer);
        buffer.clear();
    };
    for (const QChar c : format) {
        if (c == Open) {
            flush();
            buffer = Open;
            inToken = true;
        } else if (c == Close && inToken) {
            buffer.append(c);
            flush();
            inToken = false;
        } else if (c == LineBreak && !inToken) {
            flush();
            parts.append(QString(LineBreak));
        } else {
            buffer.append(c);
        }
    }
    flush();
    return parts;
}

TemplateRows splitIntoRows(const TemplateParts &parts)
{
    TemplateRows rows{TemplateParts{}};
    for (const QString &part : parts) {
        if (isLineBreakPart(part))
            rows.append(TemplateParts{});
        else
            rows.last().append(part);
    }
    return rows;
}

bool isLineBreakPart(const QString &part)
{
    return part.size() == 1 && part.front() == LineBreak;
}

bool isTokenPart(const QString &part)
{
    return part.size() >= 2 && part.front() == Open && part.back() == Close;
}

QString tokenPartName(const QString &part)
{
    return withoutOptionalMark(part.mid(1, part.size() - 2));
}

QStringList offeredFields(FormatType type)
{
    QStringList fields;
    for (const Token &token : sampleTokens(type))
        fields.append(token.key);
    return fields;
}

bool usesField(const QString &format, const QString &field)
{
    return format.contains(Open + field + Close) || format.contains(Open + field + QStringLiteral("?}"));
}

} // namespace AttributionFormatter
