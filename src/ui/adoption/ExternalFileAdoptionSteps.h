#pragma once

#include "ExternalFileAdoptionModel.h"

#include <chrono>

// The work behind the single-file adoption sheet's fetch, rename proposal and save, as the hooks
// its model calls: each reads the model's state on the GUI thread, leaves it only for the
// engine, the log and the file, and hands its result back through the model's update(). A fetch
// or save that ends after the sheet closed still writes what it was started for and touches no
// sheet state. The sheet installs these hooks; tests may install them with shorter limits.
namespace ExternalFileAdoptionSteps {

struct Options
{
    // The metadata fetch's engine run is stopped past this.
    std::chrono::milliseconds fetchTimeLimit;
};

Options defaultOptions();

// The fetch, the rename proposal and the save; the opening and look-up hooks stay empty.
ExternalFileAdoptionModel::Hooks hooks(const Options &options = defaultOptions());

void fetchMetadata(ExternalFileAdoptionModel &model, const Options &options);
void refreshRenameSuggestion(ExternalFileAdoptionModel &model);
void saveAndTag(ExternalFileAdoptionModel &model, std::function<void()> done);

} // namespace ExternalFileAdoptionSteps
