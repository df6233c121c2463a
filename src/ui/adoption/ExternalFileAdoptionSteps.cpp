#include "ExternalFileAdoptionSteps.h"

#include "adoption/LogCheck.h"
#include "adoption/MetadataFetch.h"
#include "adoption/RenameSuggestion.h"
#include "adoption/SingleFileSave.h"
#include "adoption/TagCheck.h"
#include "media/MetadataTagger.h"
#include "media/PHashManager.h"
#include "records/Library.h"
#include "records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

namespace ExternalFileAdoptionSteps {

using State = ExternalFileAdoptionModel::State;

Options defaultOptions()
{
    return {MetadataFetch::defaultTimeLimit};
}

ExternalFileAdoptionModel::Hooks hooks(const Options &options)
{
    ExternalFileAdoptionModel::Hooks hooks;
    hooks.opening = [options](ExternalFileAdoptionModel &model) { opening(model, options); };
    hooks.fetchMetadata = [options](ExternalFileAdoptionModel &model) { fetchMetadata(model, options); };
    hooks.refreshRenameSuggestion = &refreshRenameSuggestion;
    hooks.saveAndTag = &saveAndTag;
    return hooks;
}

void fetchMetadata(ExternalFileAdoptionModel &model, const Options &options)
{
    const QString address = model.state().sourceURL.trimmed();
    if (address.isEmpty())
        return;
    const QString filename = model.filename();
    const auto operation = MetadataFetch::begin(address, filename);
    model.update([](State &s) {
        s.isFetching = true;
        s.fetchError.clear();
        s.fetchSuccess.clear();
    });
    const QString folder = Library::current().folder();
    const auto limit = options.fetchTimeLimit;
    const QPointer<ExternalFileAdoptionModel> self(&model);
    QtConcurrent::run([folder, address, filename, operation, limit] {
        return MetadataFetch::run(folder, address, filename, operation, limit);
    }).then(QCoreApplication::instance(), [self](const MetadataFetch::Result &result) {
        if (!self)
            return;
        self->update([&result](State &s) {
            s.isFetching = false;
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
            s.fetchedTitle = result.metadata.title;
            s.fetchedVideoId = result.metadata.videoId;
            s.fetchedMetadata = result.metadata;
        });
    });
}

namespace {

// One opening of the sheet: the probe's findings wait here until the checks have ended.
struct Opening
{
    SourceCategory categoryAtStart = SourceCategory::FilmTV;
    bool checksEnded = false;
    std::optional<FileProbe::Result> probe;
};

void applyProbeWhenChecked(ExternalFileAdoptionModel &model, const std::shared_ptr<Opening> &opening)
{
    if (opening->checksEnded && opening->probe)
        model.applyProbe(*std::exchange(opening->probe, std::nullopt), opening->categoryAtStart);
}

// Looks for the file now and, while it is missing, `looksLeft - 1` more times on timers.
void waitForFile(const QPointer<ExternalFileAdoptionModel> &self, int looksLeft, std::chrono::milliseconds interval,
                 std::function<void(bool present)> then)
{
    if (!self)
        return;
    if (QFileInfo::exists(self->filePath())) {
        then(true);
        return;
    }
    if (looksLeft <= 1) {
        then(false);
        return;
    }
    QTimer::singleShot(interval, self, [self, looksLeft, interval, then = std::move(then)]() mutable {
        waitForFile(self, looksLeft - 1, interval, std::move(then));
    });
}

constexpr int kFileLooks = 3;

} // namespace

void opening(ExternalFileAdoptionModel &model, const Options &options)
{
    model.applyNameCategory();
    auto run = std::make_shared<Opening>();
    run->categoryAtStart = model.state().draft.category;
    const QPointer<ExternalFileAdoptionModel> self(&model);
    probeFileMetadata(model, options, [self, run](const FileProbe::Result &probe) {
        run->probe = probe;
        if (self)
            applyProbeWhenChecked(*self, run);
    });
    const auto checksEnded = [self, run] {
        run->checksEnded = true;
        if (self)
            applyProbeWhenChecked(*self, run);
    };
    runTagCheck(model, options, [self, checksEnded] {
        // A provenance address settles it; otherwise the log may know the file by its name.
        if (self && !self->state().alreadyTagged)
            checkCSVLog(*self, checksEnded);
        else
            checksEnded();
    });
}

void runTagCheck(ExternalFileAdoptionModel &model, const Options &options, std::function<void()> done)
{
    model.update([](State &s) { s.isCheckingTag = true; });
    const QPointer<ExternalFileAdoptionModel> self(&model);
    const QString logPath = Library::current().logPath();
    OriginalSourceStore *store = &OriginalSourceStore::shared();
    waitForFile(self, kFileLooks, options.fileWaitInterval, [self, logPath, store, done = std::move(done)](bool present) {
        if (!present) {
            self->applyNoTag();
            done();
            return;
        }
        const QString filename = self->filename();
        MetadataTagger::readEmbeddedSourceURL(self->filePath())
            .then(QtFuture::Launch::Async,
                  [logPath, filename, store](const std::optional<MetadataTagger::EmbeddedSourceURL> &embedded)
                      -> std::optional<KnownFileCheck::Recognition> {
                      if (!embedded)
                          return std::nullopt;
                      const auto storeTitle = [store](const QString &id) {
                          const std::optional<OriginalSource> entry = store->lookup(id, QString());
                          return entry ? entry->displayLine() : QString();
                      };
                      return TagCheck::recognise(*embedded, KnownFileCheck::readLogText(logPath), filename, storeTitle);
                  })
            .then(QCoreApplication::instance(), [self, done](const std::optional<KnownFileCheck::Recognition> &found) {
                if (!self)
                    return;
                if (found)
                    self->applyRecognition(*found);
                else
                    self->applyNoTag();
                done();
            });
    });
}

void checkCSVLog(ExternalFileAdoptionModel &model, std::function<void()> done)
{
    const QPointer<ExternalFileAdoptionModel> self(&model);
    const QString logPath = Library::current().logPath();
    const QString filename = model.filename();
    QtConcurrent::run([logPath, filename]() -> std::optional<LogCheck::CSVImportCandidate> {
        const std::optional<QString> text = KnownFileCheck::readLogText(logPath);
        return text ? LogCheck::checkCSVLog(*text, filename) : std::nullopt;
    }).then(QCoreApplication::instance(), [self, filename, done = std::move(done)](const std::optional<LogCheck::CSVImportCandidate> &row) {
        if (!self)
            return;
        if (row)
            self->applyRecognition(LogCheck::applyAlreadyImported(*row, LogCheck::alreadyImportedPrefix, filename,
                                                                  self->state().sourceURL));
        done();
    });
}

void probeFileMetadata(ExternalFileAdoptionModel &model, const Options &options,
                       std::function<void(const FileProbe::Result &)> found)
{
    const QPointer<ExternalFileAdoptionModel> self(&model);
    const QString path = model.filePath();
    const auto limit = options.probeTimeLimit;
    QtConcurrent::run([path, limit] { return FileProbe::run(path, limit); })
        .then(QCoreApplication::instance(), [self, found = std::move(found)](const std::optional<FileProbe::Result> &probe) {
            if (self && probe)
                found(*probe);
        });
}

void refreshRenameSuggestion(ExternalFileAdoptionModel &model)
{
    const State &state = model.state();
    const RenameSuggestion::Proposal proposal = RenameSuggestion::propose(
        {model.filename(), model.filePath(), state.fetchedMetadata, state.fetchedTitle, state.fetchedVideoId,
         state.sourceURL, state.draft.title});
    model.update([&proposal](State &s) {
        s.suggestedRename = proposal.name;
        if (proposal.name.isEmpty())
            s.applySuggestedRename = false;
        else if (proposal.preTick)
            s.applySuggestedRename = true;
    });
}

void saveAndTag(ExternalFileAdoptionModel &model, std::function<void()> done)
{
    const State &state = model.state();
    const SingleFileSave::Request request{model.filePath(),         model.filename(),      state.applySuggestedRename,
                                          state.suggestedRename,    state.draft,           state.fetchedVideoId,
                                          state.sourceURL,          state.tagText};
    OriginalSourceStore *store = &OriginalSourceStore::shared();
    const QString indexPath = PHashManager::indexPath();
    const QPointer<ExternalFileAdoptionModel> self(&model);
    const auto taggingStarted = [self] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                self->update([](State &s) { s.isTagging = true; });
        }, Qt::QueuedConnection);
    };
    QtConcurrent::run([request, store, taggingStarted] {
        return SingleFileSave::run(request, *store, taggingStarted);
    }).then(QCoreApplication::instance(), [self, done = std::move(done), indexPath](const SingleFileSave::Result &result) {
        // The fingerprint follows in the background, sheet or no sheet.
        SingleFileSave::hashInBackground(result.filePath, result.videoId, indexPath);
        if (!self)
            return;
        self->update([&result](State &s) {
            s.isTagging = false;
            s.renameWarning = result.renameWarning;
            s.saveError = result.libraryWriteFailed ? QString(SingleFileSave::libraryUnwritableMessage) : QString();
            s.tagWriteFailed = result.tagAttempted && !result.tagWritten;
        });
        done();
    });
}

} // namespace ExternalFileAdoptionSteps
