#include "MetadataTagger.h"

namespace MetadataTagger {

std::optional<int> tagIfNeeded()
{
    // Until files can be tagged the back-fill must not mark itself as done, or it would never run
    // once tagging exists.
    return std::nullopt;
}

} // namespace MetadataTagger
