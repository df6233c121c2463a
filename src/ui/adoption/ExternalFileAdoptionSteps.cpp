/*
 * Supplies the work behind the presenter's hooks. Slow parts run away from the GUI thread or as
 * futures, and their continuations return through the application object, where the presenter is
 * tested before it is touched. Opening fills what it can at once, then runs a media probe
 * alongside a chain of checks: the embedded tag, then the log. A file that stays unknown goes on
 * through its own metadata, the provider pages, the wire name and the verdict on its name. The
 * probe's result waits until the checks have ended, because they decide whether the file is
 * already known.
 */
#include "ui/adoption/ExternalFileAdoptionSteps.h"

#include "core/adoption/LogCheck.h"
#include "core/adoption/MetadataFetch.h"
#include "core/adoption/RenameSuggestion.h"
#include "core/adoption/SingleFileSave.h"
#include "core/adoption/TagCheck.h"
#include "core/adoption/VideoTitleLookup.h"
#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/media/AudioMetadata.h"
#include "core/media/ImageMetadata.h"
#include "core/media/MediaExtensions.h"
#include "core/media/MetadataTagger.h"
#include "core/media/PHashIndex.h"
#include "core/media/StockPageLookup.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/adoption/OpeningFills.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

namespace ExternalFileAdoptionSteps {

using State = ExternalFileAdoptionPresenter::State;

Options defaultOptions()
{
    return {MetadataFetch::defaultTimeLimit};
}

ExternalFileAdoptionPresenter::Hooks hooks(const Options &options)
{
    ExternalFileAdoptionPresenter::Hooks hooks;
    // The options are captured by value, since the hooks live on after the caller's reference has
    // ended.
    hooks.opening = [options](ExternalFileAdoptionPresenter &presenter) { opening(presenter, options); };
    hooks.fetchMetadata = [options](ExternalFileAdoptionPresenter &presenter) { fetchMetadata(presenter, options); };
    hooks.refreshRenameSuggestion = &refreshRenameSuggestion;
    hooks.checkYouTubeId = &checkYouTubeId;
    hooks.saveAndTag = &saveAndTag;
    return hooks;
}

void fetchMetadata(ExternalFileAdoptionPresenter &presenter, const Options &options)
{
    // An address of nothing but blanks returns here, before the fetching state is switched on.
    const QString address = presenter.state().sourceURL.trimmed();
    if (address.isEmpty())
        return;
    const QString filename = presenter.filename();
    const auto operation = MetadataFetch::begin(address, filename);
    // Clears just the messages; the title, id and metadata of an earlier fetch stay until a new
    // result replaces them.
    presenter.update([](State &s) {
        s.isFetching = true;
        s.fetchError.clear();
        s.fetchSuccess.clear();
    });
    const QString folder = presenter.library().folder();
    const auto limit = options.fetchTimeLimit;
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    // The worker gets copies and a pointer to the log, not the presenter, which may be deleted
    // meanwhile. The library therefore has to outlive the work.
    WorkPool::run([log = &presenter.library().log(), folder, address, filename, operation, limit] {
        return MetadataFetch::run(*log, folder, address, filename, operation, limit);
    }).then(QCoreApplication::instance(), [self](const MetadataFetch::Result &result) {
        if (!self)
            return;
        self->update([&result](State &s) {
            s.isFetching = false;
            // Unreachable and NotFetched return from the callback, so a failed fetch leaves
            // earlier findings in place. NotLogged and Fetched break out and go on to the
            // assignments below.
            switch (result.outcome) {
            case MetadataFetch::Outcome::Unreachable:
                s.fetchError = MetadataFetch::unreachableMessage;
                return;
            case MetadataFetch::Outcome::NotFetched:
                s.fetchError = MetadataFetch::failedMessage;
                return;
            case MetadataFetch::Outcome::NotLogged:
                // The metadata still serves the rename and the save, which logs the row again.
                s.fetchError = SingleFileSave::libraryUnwritableMessage;
                break;
            case MetadataFetch::Outcome::Fetched:
                s.fetchSuccess = MetadataFetch::successPrefix + result.metadata.title;
                break;
            }
            // All three are set within the one update, so the rename reaction that follows sees
            // the title, id and metadata of the same fetch.
            s.fetchedTitle = result.metadata.title;
            s.fetchedVideoId = result.metadata.videoId;
            s.fetchedMetadata = result.metadata;
        });
    });
}

namespace {

// One opening of the sheet: the probe's findings wait here until the checks have ended, and the
// sheet's closing stops what is left of the opening work.
struct Opening
{
    // Pending callbacks share this object and can outlive the presenter, hence the guarded
    // pointer.
    QPointer<ExternalFileAdoptionPresenter> model;
    Options options;
    // Overwritten in opening() once the immediate fills are done; applyProbe() compares against it
    // to notice a choice the user made since.
    SourceCategory categoryAtStart = SourceCategory::FilmTV;
    bool checksEnded = false;
    std::optional<FileProbe::Result> probe;
    // Found from the file name in identifyUnknownFile() and read by the two page steps after it.
    std::optional<ImageMetadata::StockProviderMatch> stock;
    // Set when the presenter is dismissed. live() then returns null even though the presenter may
    // still exist, for instance during a save.
    std::atomic_bool cancelled = false;

    // The sheet still wants what the opening finds.
    ExternalFileAdoptionPresenter *live() const { return cancelled ? nullptr : model.data(); }
};

using Run = std::shared_ptr<Opening>;

void applyProbeWhenChecked(ExternalFileAdoptionPresenter &presenter, const Run &opening)
{
    // Called from both sides, when the probe arrives and when the checks end, and whichever comes
    // second applies the result. The exchange empties the slot, so a later call finds nothing to
    // apply.
    if (opening->checksEnded && opening->probe)
        presenter.applyProbe(*std::exchange(opening->probe, std::nullopt), opening->categoryAtStart);
}

// Looks for the file now and, while it is missing, `looksLeft - 1` more times on timers.
void waitForFile(const QPointer<ExternalFileAdoptionPresenter> &self, int looksLeft, std::chrono::milliseconds interval,
                 std::function<void(bool present)> then)
{
    // When the presenter is gone the wait ends without calling `then`.
    if (!self)
        return;
    if (QFileInfo::exists(self->filePath())) {
        // A file that is there at the first look runs `then` at once, before waitForFile() returns
        // to its caller.
        then(true);
        return;
    }
    if (looksLeft <= 1) {
        then(false);
        return;
    }
    // The presenter is the timer's context, so its deletion also drops the pending look.
    QTimer::singleShot(interval, self, [self, looksLeft, interval, then = std::move(then)]() mutable {
        waitForFile(self, looksLeft - 1, interval, std::move(then));
    });
}

// The first look counts too: a missing file is looked for at once, then with 2 and with 1 look
// left, so it is given up after two intervals.
constexpr int kFileLooks = 3;

bool isProvider(const std::optional<ImageMetadata::StockProviderMatch> &stock, std::initializer_list<QLatin1String> names)
{
    // A match without an asset id counts as none, because the page fetches are made by that id.
    if (!stock || stock->assetId.isEmpty())
        return false;
    for (const QLatin1String name : names)
        if (stock->provider == name)
            return true;
    return false;
}

// The appearance's look in the source store: by the name's video id, or by a name reliable
// enough to be this file.
void prefillStoredSource(ExternalFileAdoptionPresenter &presenter)
{
    const QString filename = presenter.filename();
    const QString id = ExternalFileAdoption::analyzeFilename(filename).youtubeId();
    // An empty id becomes nullopt, so the look-up works with the name alone. The two keys are
    // independent and either one is enough to go on.
    const std::optional<QString> byId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    const std::optional<QString> byName = LogCheck::isReliableFilenameForExistingMatch(filename)
                                              ? std::optional<QString>(filename)
                                              : std::nullopt;
    if (!byId && !byName)
        return;
    // The fill runs only on a hit, so an unknown file keeps its draft untouched.
    if (const std::optional<OriginalSource> entry = presenter.library().originalSources().lookup(byId, byName))
        presenter.update([&entry](State &s) { OpeningFills::applyStoredSource(s, *entry); });
}

// A song opens on Music and takes its own tags where the draft is empty, when they arrive.
void startAudioFill(ExternalFileAdoptionPresenter &presenter)
{
    if (!ImageMetadata::audioExtensions().contains(MediaExtensions::lowerExtension(presenter.filename())))
        return;
    presenter.update([](State &s) {
        s.showOriginalSource = true;
        // Only FilmTV gives way to Music; another category set by an earlier step stays.
        if (s.draft.category == SourceCategory::FilmTV)
            s.draft.category = SourceCategory::Music;
    });
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    // The tags arrive later, while the other opening work goes on. A file without readable tags
    // changes nothing.
    ImageMetadata::readAudioMetadata(presenter.filePath())
        .then(QCoreApplication::instance(), [self](const std::optional<ImageMetadata::AudioMetadata> &audio) {
            if (self && audio)
                self->update([&audio](State &s) { OpeningFills::applyAudio(s, *audio); });
        });
}

// The name's verdict; a video id leads to the consent question, or with consent to the look-up.
void analyseName(const Run &run)
{
    ExternalFileAdoptionPresenter *presenter = run->live();
    if (!presenter)
        return;
    const ExternalFileAdoption::FilenameAnalysis verdict = ExternalFileAdoption::analyzeFilename(presenter->filename());
    const Defaults &defaults = presenter->defaults();
    // Read once, so the question and the look-up below work from the same answer.
    const bool asked = defaults.autoYouTubeLookupAsked();
    presenter->update([&verdict, asked](State &s) {
        s.filenameAnalysis = verdict;
        if (verdict.isYoutubeIdFound() && !asked)
            s.showYouTubeLookupConsent = true;
    });
    // A video id has three ways to go: never asked shows the question, asked and allowed looks the
    // title up, asked and refused does neither.
    if (verdict.isYoutubeIdFound() && asked && defaults.autoYouTubeLookupEnabled())
        presenter->lookUpTitle(verdict.youtubeId());
}

void wireAndName(const Run &run)
{
    ExternalFileAdoptionPresenter *presenter = run->live();
    if (!presenter)
        return;
    // The wire details are filled in before the name's verdict, which is the last step of the
    // chain.
    if (const auto clip = ImageMetadata::detectReuters(presenter->filename()))
        presenter->update([&clip](State &s) { OpeningFills::applyWire(s, *clip); });
    analyseName(run);
}

void photoSitePage(const Run &run)
{
    if (!run->live())
        return;
    // Another provider, or none, skips the page and goes on, so the wire name and the verdict are
    // still reached.
    if (!isProvider(run->stock, {QLatin1String("Unsplash")})) {
        wireAndName(run);
        return;
    }
    // isProvider() has just established that a match with an asset id is there, so it can be
    // dereferenced.
    ImageMetadata::fetchUnsplashInfo(run->stock->assetId)
        .then(QCoreApplication::instance(), [run](const std::optional<ImageMetadata::UnsplashInfo> &page) {
            // Tested again because the sheet may have closed while the page was loading; the chain
            // then stops here.
            ExternalFileAdoptionPresenter *presenter = run->live();
            if (!presenter)
                return;
            if (page)
                presenter->update([&page](State &s) { OpeningFills::applyPhotoSitePage(s, *page); });
            // Runs with or without a page, so a failed fetch costs only the details it would have
            // added.
            wireAndName(run);
        });
}

void agencyPage(const Run &run)
{
    if (!run->live())
        return;
    // The match does not change along the chain, so at most one page is fetched. An iStock name
    // fetches here, and photoSitePage() then finds no Unsplash match and passes straight on.
    if (!isProvider(run->stock, {QLatin1String("Getty Images"), QLatin1String("iStock")})) {
        photoSitePage(run);
        return;
    }
    ImageMetadata::fetchGettyInfo(run->stock->assetId)
        .then(QCoreApplication::instance(), [run](const std::optional<ImageMetadata::GettyAssetInfo> &page) {
            ExternalFileAdoptionPresenter *presenter = run->live();
            if (!presenter)
                return;
            if (page)
                presenter->update([&page](State &s) { OpeningFills::applyAgencyPage(s, *page); });
            // As in the next step, a page that could not be read does not stop the chain.
            photoSitePage(run);
        });
}

// What the file says about itself, for a file the checks did not recognise: a photo's metadata
// (read off the GUI thread), else a stock provider in the name; then the pages, the wire name
// and the name's verdict.
void identifyUnknownFile(const Run &run)
{
    ExternalFileAdoptionPresenter *presenter = run->live();
    // A file recognised by the store, the tag or the log needs no guesses about its origin.
    if (!presenter || presenter->state().alreadyTagged)
        return;
    const QString filename = presenter->filename();
    const QString path = presenter->filePath();
    // Kept on the run for photos too, since the page steps need it after the metadata has been
    // read.
    run->stock = ImageMetadata::detectStockProvider(filename);
    // Only files that are not photos take the provider directly from the name; for a photo the
    // name is handed to applyPhoto() together with its metadata.
    if (!ImageMetadata::imageExtensions().contains(MediaExtensions::lowerExtension(path))) {
        if (run->stock)
            presenter->update([run](State &s) { OpeningFills::applyStockName(s, *run->stock); });
        agencyPage(run);
        return;
    }
    // The worker receives nothing but the path, so it does not depend on the presenter's lifetime.
    WorkPool::run([path] { return ImageMetadata::readMetadata(path); })
        .then(QCoreApplication::instance(), [run, filename](const std::optional<ImageMetadata::EXIFData> &image) {
            ExternalFileAdoptionPresenter *presenter = run->live();
            if (!presenter)
                return;
            if (image)
                presenter->update([&image, &filename](State &s) { OpeningFills::applyPhoto(s, *image, filename); });
            agencyPage(run);
        });
}

} // namespace

void opening(ExternalFileAdoptionPresenter &presenter, const Options &options)
{
    // What the sheet shows at once.
    presenter.update([log = &presenter.library().log()](State &s) { s.allTags = log->existingTags(); });
    // Called directly because react() asks for a suggestion only when one of its inputs changes,
    // and a fresh sheet may have had no such change.
    refreshRenameSuggestion(presenter);
    // Comes before applyNameCategory(), which leaves a file alone once it is marked as already
    // tagged.
    prefillStoredSource(presenter);
    startAudioFill(presenter);
    presenter.applyNameCategory();

    // Each callback below holds a share, so the object lives until the last of them has finished.
    auto run = std::make_shared<Opening>();
    run->model = &presenter;
    run->options = options;
    // Taken after the fills above, so a song that was moved to Music starts from Music, and only a
    // later change counts as the user's choice.
    run->categoryAtStart = presenter.state().draft.category;
    // Closing the sheet ends the opening work; what it already filled stays.
    QObject::connect(&presenter, &ExternalFileAdoptionPresenter::dismissed, &presenter, [run] { run->cancelled = true; });
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    // Started before the checks and run alongside them. A probe without a result does not call
    // back, and the slot then stays empty.
    probeFileMetadata(presenter, options, [self, run](const FileProbe::Result &probe) {
        run->probe = probe;
        if (self)
            applyProbeWhenChecked(*self, run);
    });
    // A probe that is already waiting is applied before the search for an unknown file's origin
    // starts.
    const auto checksEnded = [self, run] {
        run->checksEnded = true;
        if (self)
            applyProbeWhenChecked(*self, run);
        identifyUnknownFile(run);
    };
    // A stored source already settles it; otherwise the embedded tag, then the log, may know it.
    runTagCheck(presenter, options, [self, checksEnded] {
        if (self && !self->state().alreadyTagged)
            checkCSVLog(*self, checksEnded);
        else
            checksEnded();
    });
}

void checkYouTubeId(ExternalFileAdoptionPresenter &presenter, const QString &id, std::function<void()> done)
{
    // One manager per look-up: the answer still arrives after the sheet closed, and changes nothing.
    auto *network = new QNetworkAccessManager;
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    VideoTitleLookup::fetchYouTubeTitle(*network, id)
        .then(QCoreApplication::instance(), [network, self, id, done = std::move(done)](const std::optional<QString> &title) {
            network->deleteLater();
            if (self && title) {
                // The match and the end of the checking state go into one update, so the sheet
                // does not show a found title as still being checked.
                self->update([&title, &id](State &s) {
                    s.youtubeMatchTitle = *title;
                    s.youtubeMatchId = id;
                    s.isCheckingYouTube = false;
                });
            }
            // Called with or without a title; when there is none, this is what ends the checking
            // state.
            done();
        });
}

void runTagCheck(ExternalFileAdoptionPresenter &presenter, const Options &options, std::function<void()> done)
{
    presenter.update([](State &s) { s.isCheckingTag = true; });
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    const QString logPath = presenter.library().logPath();
    // The path and the store are taken out here so the work below does not reach through the
    // presenter. The store must outlive that work.
    OriginalSourceStore *store = &presenter.library().originalSources();
    waitForFile(self, kFileLooks, options.fileWaitInterval, [self, logPath, store, done = std::move(done)](bool present) {
        // A missing file has no tag to read, but done() still runs, so the log can be asked about
        // its name. waitForFile() has just tested the presenter.
        if (!present) {
            self->applyNoTag();
            done();
            return;
        }
        const QString filename = self->filename();
        WorkPool::then(MetadataTagger::readEmbeddedSourceURL(self->filePath()),
                       [logPath, filename, store](const std::optional<MetadataTagger::EmbeddedSourceURL> &embedded)
                           -> std::optional<KnownFileCheck::Recognition> {
                           // Without an embedded address the log text is not even read.
                           if (!embedded)
                               return std::nullopt;
                           // An id the store does not know gives an empty title and is not treated
                           // as an error.
                           const auto storeTitle = [store](const QString &id) {
                               const std::optional<OriginalSource> entry = store->lookup(id, QString());
                               return entry ? entry->displayLine() : QString();
                           };
                           return TagCheck::recognise(*embedded, KnownFileCheck::readLogText(logPath), filename, storeTitle);
                       })
            .then(QCoreApplication::instance(), [self, done](const std::optional<KnownFileCheck::Recognition> &found) {
                // Returning without done() also ends the rest of the opening chain, which would
                // have no sheet to fill.
                if (!self)
                    return;
                // Both branches end the checking state that was switched on at the start.
                if (found)
                    self->applyRecognition(*found);
                else
                    self->applyNoTag();
                done();
            });
    });
}

void checkCSVLog(ExternalFileAdoptionPresenter &presenter, std::function<void()> done)
{
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    const QString logPath = presenter.library().logPath();
    const QString filename = presenter.filename();
    WorkPool::run([logPath, filename]() -> std::optional<LogCheck::CSVImportCandidate> {
        const std::optional<QString> text = KnownFileCheck::readLogText(logPath);
        // A log that cannot be read counts as one without a matching row.
        return text ? LogCheck::checkCSVLog(*text, filename) : std::nullopt;
    }).then(QCoreApplication::instance(), [self, filename, done = std::move(done)](const std::optional<LogCheck::CSVImportCandidate> &row) {
        if (!self)
            return;
        // The address is read from the state at this point, so one entered while the log was being
        // searched is taken into account.
        if (row)
            self->applyRecognition(LogCheck::applyAlreadyImported(*row, LogCheck::alreadyImportedPrefix, filename,
                                                                  self->state().sourceURL));
        // Runs whether or not a row was found, since the waiting probe and the next step depend on
        // it.
        done();
    });
}

void probeFileMetadata(ExternalFileAdoptionPresenter &presenter, const Options &options,
                       std::function<void(const FileProbe::Result &)> found)
{
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    const QString path = presenter.filePath();
    const auto limit = options.probeTimeLimit;
    // The path and the time limit are copied, so the probe can run on after the sheet has gone;
    // its result is then dropped.
    WorkPool::run([path, limit] { return FileProbe::run(path, limit); })
        .then(QCoreApplication::instance(), [self, found = std::move(found)](const std::optional<FileProbe::Result> &probe) {
            if (self && probe)
                found(*probe);
        });
}

void refreshRenameSuggestion(ExternalFileAdoptionPresenter &presenter)
{
    const State &state = presenter.state();
    // Worked out in full before update() changes anything, because `state` refers to the
    // presenter's live state.
    const RenameSuggestion::Proposal proposal = RenameSuggestion::propose(
        {presenter.filename(), presenter.filePath(), state.fetchedMetadata, state.fetchedTitle, state.fetchedVideoId,
         state.sourceURL, state.draft.title});
    presenter.update([&proposal](State &s) {
        s.suggestedRename = proposal.name;
        // No name removes the tick, since there is nothing to apply, and a confident proposal sets
        // it. In the remaining case the tick stays as the user left it.
        if (proposal.name.isEmpty())
            s.applySuggestedRename = false;
        else if (proposal.preTick)
            s.applySuggestedRename = true;
    });
}

void saveAndTag(ExternalFileAdoptionPresenter &presenter, std::function<void()> done)
{
    const State &state = presenter.state();
    // Gathered before the work starts, so the worker needs neither the presenter nor its state.
    const SingleFileSave::Request request{presenter.filePath(),         presenter.filename(),      state.applySuggestedRename,
                                          state.suggestedRename,    state.draft,           state.fetchedVideoId,
                                          state.sourceURL,          state.tagText,         state.fetchedTitle,
                                          state.fetchedMetadata};
    OriginalSourceStore *store = &presenter.library().originalSources();
    // Worked out now because the library is reached through the presenter, which may be gone when
    // the save ends. The fingerprint uses the path in the save's result, as a rename may have
    // changed it.
    const QString indexPath = PHashIndex::indexPath(presenter.library());
    const QPointer<ExternalFileAdoptionPresenter> self(&presenter);
    const auto taggingStarted = [self] {
        // The save calls this from its worker, so the change is queued to the GUI thread, and the
        // presenter is tested there and not on the worker.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                self->update([](State &s) { s.isTagging = true; });
        }, Qt::QueuedConnection);
    };
    // The log and the store are used through pointers while the save runs, so both must outlive
    // it.
    WorkPool::run([request, log = &presenter.library().log(), store, taggingStarted] {
        return SingleFileSave::run(request, *log, *store, taggingStarted);
    }).then(QCoreApplication::instance(), [self, done = std::move(done), indexPath](const SingleFileSave::Result &result) {
        // The fingerprint follows in the background, sheet or no sheet.
        SingleFileSave::hashInBackground(result.filePath, result.videoId, indexPath);
        if (!self)
            return;
        self->update([&result](State &s) {
            s.isTagging = false;
            s.renameWarning = result.renameWarning;
            // One message is shown and the file's problem comes first: "disk full" reads as
            // "couldn't save: disk full." and a failed library write is then not mentioned. A save
            // with neither problem clears the message.
            if (!result.fileProblem.isEmpty())
                s.saveError = QStringLiteral("couldn't save: %1.").arg(result.fileProblem);
            else
                s.saveError = result.libraryWriteFailed ? QString(SingleFileSave::libraryUnwritableMessage) : QString();
            // A save that had no tag to write is not a failure, so the attempt is checked as well.
            s.tagWriteFailed = result.tagAttempted && !result.tagWritten;
            s.tagFailureReason = result.tagFailureReason;
        });
        // Must follow the update: it leads to saveFinished(), which reads the warnings just stored
        // to decide whether the sheet may close by itself.
        done();
    });
}

} // namespace ExternalFileAdoptionSteps
