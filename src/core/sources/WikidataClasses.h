#pragma once

#include "core/records/SourceCategory.h"

#include <QSet>
#include <QString>

#include <optional>

// The instance-of classes (values of P31) of which an item must carry one to pass the filtered
// search for a category. Film, TV, game and music have a set; stock, other and original footage
// have none and let every item through. Music uses its set through the music gate, which also
// reads subclass-of. Pure, any thread.
namespace WikidataClasses {

std::optional<QSet<QString>> p31Set(SourceCategory category);

} // namespace WikidataClasses
