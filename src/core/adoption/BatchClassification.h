#pragma once

#include "core/adoption/BatchItem.h"

#include <QString>

// Builds the item of one outside file of a batch from its name, its extension and, for an image,
// its embedded metadata: photo, stock agency, news wire, screen recording, handout, audio file,
// production music. Where a file fits several kinds the wire beats the stock agency, an image is
// never a screen recording, a wire file is nothing else, a screen recording is no handout, and
// the audio step has the last word on the status.
//
// Reads the image's metadata from disk, so call it off the GUI thread; nothing is kept.
namespace BatchClassification {

// A new pending, ticked item for the file at `path`, classified.
BatchItem classifyFile(const QString &path);

} // namespace BatchClassification
