#pragma once

#include "core/adoption/BatchItem.h"
#include "core/adoption/BatchTone.h"

#include <QString>

// The small badge at the end of each batch adoption row: one short word in capitals (or a
// single sign) naming the kind of source the scan recognised, and a hover tip saying why. A pure
// function of the item; the row draws it.
namespace BatchRowRules {

struct AnalysisTag
{
    QString label;
    // Coloured badges fill with `tone` at `fillPercent` and write in it; a neutral one fills with
    // primary at 5% and writes in secondary.
    bool neutral = false;
    BatchTone tone = BatchTone::Secondary;
    int fillPercent = 15;
    QString tip;

    friend bool operator==(const AnalysisTag &, const AnalysisTag &) = default;
};

AnalysisTag analysisTag(const BatchItem &item);

} // namespace BatchRowRules
