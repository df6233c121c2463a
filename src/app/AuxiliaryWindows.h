#pragma once

#include "ui/shell/WindowOpeners.h"
#include "ui/shell/WindowServices.h"

#include <optional>

// The application's five auxiliary window controllers, seen together: the openers that point a
// window navigator at them, and the hand-over of the services their windows are built over.
namespace AuxiliaryWindows {

WindowOpeners openers();
// Used by every window built from now on; none takes them back, and leaves requests unanswered
// until services come again.
void handServices(const std::optional<WindowServices> &services);

} // namespace AuxiliaryWindows
