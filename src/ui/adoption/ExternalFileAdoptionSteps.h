#pragma once

#include "core/adoption/FileProbe.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"

#include <chrono>
#include <functional>

// The work behind the single-file adoption sheet's opening checks, fetch, rename proposal, probe
// and save, as the hooks
// its presenter calls: each reads the presenter's state on the GUI thread, leaves it only for the
// engine, the log and the file, and hands its result back through the presenter's update(). A fetch
// or save that ends after the sheet closed still writes what it was started for and touches no
// sheet state. The sheet installs these hooks; tests may install them with shorter limits.
namespace ExternalFileAdoptionSteps {

struct Options
{
    // The metadata fetch's engine run is stopped past this.
    std::chrono::milliseconds fetchTimeLimit;
    // The tag check looks for a file that is not there yet three times, this far apart.
    std::chrono::milliseconds fileWaitInterval{1000};
    // The probe's media processor is stopped past this.
    std::chrono::milliseconds probeTimeLimit = FileProbe::defaultTimeLimit;
};

Options defaultOptions();

// The opening, the title look-up, the fetch, the rename proposal and the save.
ExternalFileAdoptionPresenter::Hooks hooks(const Options &options = defaultOptions());

// What the sheet works out when it opens. At once: the project labels, the rename proposal, an
// entry the source store keeps for the file, a song's category (its tags follow when read), the
// category a camera's file name gives, and the probe started. Then, one step after the other: the
// tag check and, for a file it did not recognise, the log check; for a file still unknown, a
// photo's metadata or a stock provider in its name, the agency's or photo site's page, a wire
// clip's name, and the name's verdict with the consent question or the title look-up. The
// probe's findings are applied once both checks have ended, so that they never give a category
// to a file the checks recognise. Closing the sheet ends the steps still to come; what they
// filled stays.
void opening(ExternalFileAdoptionPresenter &presenter, const Options &options);
// Asks the oEmbed endpoint for the id's title; a title sets the match. Calls `done` whatever the
// answer, on the GUI thread; an answer after the sheet closed changes nothing.
void checkYouTubeId(ExternalFileAdoptionPresenter &presenter, const QString &id, std::function<void()> done);
// Waits for the file (three looks, `fileWaitInterval` apart, on timers), reads the source address
// embedded in it and, off the GUI thread, looks it up in the log and the source store; calls
// `done` on the GUI thread once the findings are applied, unless the sheet has gone.
void runTagCheck(ExternalFileAdoptionPresenter &presenter, const Options &options, std::function<void()> done);
// Looks the file up in the download log off the GUI thread; calls `done` as runTagCheck does.
void checkCSVLog(ExternalFileAdoptionPresenter &presenter, std::function<void()> done);
// Runs the media processor on the file off the GUI thread and hands the result to `found` on the
// GUI thread, unless the sheet has gone or there was nothing to run.
void probeFileMetadata(ExternalFileAdoptionPresenter &presenter, const Options &options,
                       std::function<void(const FileProbe::Result &)> found);

void fetchMetadata(ExternalFileAdoptionPresenter &presenter, const Options &options);
void refreshRenameSuggestion(ExternalFileAdoptionPresenter &presenter);
void saveAndTag(ExternalFileAdoptionPresenter &presenter, std::function<void()> done);

} // namespace ExternalFileAdoptionSteps
