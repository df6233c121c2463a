#include "core/base/DesktopNotices.h"

namespace {
std::unique_ptr<DesktopNotices> &slot()
{
    static std::unique_ptr<DesktopNotices> installed = std::make_unique<DesktopNotices>();
    return installed;
}
} // namespace

DesktopNotices &DesktopNotices::current()
{
    return *slot();
}

void DesktopNotices::install(std::unique_ptr<DesktopNotices> notices)
{
    slot() = notices ? std::move(notices) : std::make_unique<DesktopNotices>();
}
