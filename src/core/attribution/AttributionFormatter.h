#pragma once

#include "core/attribution/AttributionFormatType.h"
#include "core/attribution/AttributionTokens.h"
#include "core/records/OriginalSource.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Defaults;

// Turns what the library knows about a clip into a one-line credit, from one template per kind
// of source. The templates live in the settings handed in ("attributionFormat." + the type's text) and are read
// afresh on every call, so every window that prints credits (history, reports, overlay timelines,
// the settings preview, the overlay script's format block) follows a saved template at once.
// No state of its own: any thread may call it.
namespace AttributionFormatter {

// A named set of templates, one per type.
struct FormatPreset
{
    QString name;
    QMap<FormatType, QString> formats;
};

// "minimal", "standard" and "full", in that order; "standard" holds the built-in defaults.
const QList<FormatPreset> &builtinPresets();

// The 19 token keys a template may name, in their fixed order.
const QStringList &allFields();

// The stored template of the type; the built-in default when none is stored. A stored empty
// template stays empty.
QString formatString(const Defaults &settings, FormatType type);
// Stores the template unchanged, the empty text included.
void setFormatString(Defaults &settings, const QString &format, FormatType type);

// Every key of allFields() with its value from the record (most stay empty).
Tokens tokens(const OriginalSource &source);

// Fills the template: an optional token without a value goes with the separator before it, then
// the required tokens are replaced, then cleanup() tidies the result. Braced names that are not
// keys of `tokens` stay as typed.
QString apply(const QString &format, const Tokens &tokens);
// Removes empty parentheses and dangling commas, runs of blanks, and separators left at either end.
QString cleanup(const QString &text);

// The type's template filled from the record: the credit of an original source.
QString format(const Defaults &settings, const OriginalSource &source);

// A platform name from the domains of a few well-known platforms found anywhere in the address,
// else "Source". Only for addresses whose brand PlatformDetector does not know.
QString fallbackPlatform(const QString &url);

} // namespace AttributionFormatter
