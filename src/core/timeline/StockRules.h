#pragma once

#include "core/timeline/StockInfo.h"

#include <QString>

#include <optional>

namespace TimelineAnalysis {

// The stock library whose naming the file name follows, by the first of 17 ordered rules that
// holds; nothing when none does. Only the last path component of `filename` is read. Pure; any
// thread.
std::optional<StockInfo> detectStock(const QString &filename);

} // namespace TimelineAnalysis
