#pragma once

#include "core/adoption/BatchItem.h"

#include <functional>

// A batch item in the given state, with whatever else a case sets on it.
inline BatchItem itemWith(BatchItem::Status status, const std::function<void(BatchItem &)> &fill = {})
{
    BatchItem item;
    item.status = status;
    if (fill)
        fill(item);
    return item;
}
