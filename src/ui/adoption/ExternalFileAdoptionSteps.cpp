#include "ExternalFileAdoptionSteps.h"

#include "adoption/MetadataFetch.h"
#include "adoption/RenameSuggestion.h"
#include "adoption/SingleFileSave.h"
#include "media/PHashManager.h"
#include "records/Library.h"
#include "records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QPointer>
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
