#pragma once

#include "core/tools/DownloadErrorInfo.h"

#include <QString>

// Turns a raw failure text (the engine's error lines, a time-out notice, a pipeline message) into
// a sentence for the user. Case-insensitive substring tests in a fixed order; the first match
// wins and an unrecognised text gets the general advice. Never returns an empty message.
DownloadErrorInfo classifyDownloadError(const QString &rawError);

// What a failed download's row says. The failing tool's own words, where it said any, are
// classified; else the system's own message is classified where a row knows it (a time-out), and
// otherwise stands as it is (a cancel, a refused address, a damaged tool), with what to do added
// where it does not say. Only the engine's unknown failures get the general advice.
DownloadErrorInfo explainDownloadError(const QString &message, const QString &toolWords);
