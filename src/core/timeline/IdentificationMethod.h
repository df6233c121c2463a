#pragma once

#include "core/base/TextEnum.h"

#include <QString>

#include <optional>

// Which rule of clip identification recognised a timeline file. The text is what the reports
// print (the CSV report's identification column), so it is stored and compared as written.
enum class IdentificationMethod {
    Filename,    // "filename": the file name carries a bracketed video id
    FileTag,     // "embedded tag": the file's own metadata names a source address with a video id
    Stock,       // "stock": the file name follows a stock library's naming
    Sidecar,     // "tagged": an original-source record exists for the file name
    Rescued,     // "rescued": the base name, maybe without export suffixes, is a logged file's
    VisualMatch, // "visual match": the file's perceptual hashes match a logged download
};

QString toString(IdentificationMethod method);
// Exactly the six texts above, case-sensitive; nothing for any other text.
template <>
std::optional<IdentificationMethod> fromString<IdentificationMethod>(const QString &text);
