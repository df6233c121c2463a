#pragma once

#include <QString>
#include <QStringList>

// Small text rules the file-name detectors share: the base name, the pieces between separators,
// and what counts as a number character. Pure functions; any thread.
namespace FileNameParts {

// The name without its last extension: everything before the last "." that is not the first
// character (".mov" and "notes" stay whole).
QString withoutExtension(const QString &name);

// The pieces between every "_" and every "-", empty pieces kept.
QStringList splitAtUnderscoresAndHyphens(const QString &text);

// Every character is numeric in Unicode's sense (also superscript digits); true for empty text.
bool allNumbers(QStringView text);

} // namespace FileNameParts
