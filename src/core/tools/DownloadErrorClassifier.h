#pragma once

#include "core/tools/DownloadErrorInfo.h"

#include <QString>

// Turns a raw failure text (the engine's error lines, a time-out notice, a pipeline message) into
// a sentence for the user. Case-insensitive substring tests in a fixed order; the first match
// wins and an unrecognised text gets the general advice. Never returns an empty message.
DownloadErrorInfo classifyDownloadError(const QString &rawError);
