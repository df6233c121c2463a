// The title search of OriginalSourceEditorModel: the requests, their answers and the picks.

#include "OriginalSourceEditorModel.h"

#include "base/Defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Shown through m_searchError although an empty answer is no failure; the list counts as open in
// that case, unlike after applySearchFailure.
const QString kNoMatches = QStringLiteral("no matches found -- you can fill in the fields manually");

// Continues on the GUI thread, and only while the model lives.
template <typename T, typename Answer, typename Failure>
void whenSettled(QFuture<T> future, OriginalSourceEditorModel *model, Answer answer, Failure failure)
{
    // The three continuations run on the thread of the application object. An exception from the
    // request or from answer itself ends in onFailed, and a cancelled future in onCanceled, so
    // both lead to the same failure callback.
    future
        .then(QCoreApplication::instance(),
              [self = QPointer<OriginalSourceEditorModel>(model), answer](const T &value) {
                  // Tested before the call because answer works on a bare this captured by the
                  // caller.
                  if (self)
                      answer(value);
              })
        .onFailed(QCoreApplication::instance(), [self = QPointer<OriginalSourceEditorModel>(model), failure] {
            if (self)
                failure();
        })
        .onCanceled(QCoreApplication::instance(), [self = QPointer<OriginalSourceEditorModel>(model), failure] {
            if (self)
                failure();
        });
}

} // namespace

void OriginalSourceEditorModel::setSearchServices(TitleSearchServices services)
{
    m_services = std::move(services);
}

void OriginalSourceEditorModel::changed()
{
    Q_EMIT searchStateChanged();
}

void OriginalSourceEditorModel::abandonSearch()
{
    // This only marks running requests as outdated; they still finish, and their callbacks then
    // see a different number and do nothing. Whoever calls it must also settle m_isSearching.
    ++m_generation;
}

void OriginalSourceEditorModel::resetSearch()
{
    abandonSearch();
    // Has to be read before the members are cleared, or the signal would never be sent.
    const bool any = !m_searchError.isEmpty() || !m_searchResults.isEmpty() || !m_musicResultsById.isEmpty()
                     || m_showResults || m_isSearching;
    m_searchError.clear();
    m_searchResults.clear();
    m_musicResultsById.clear();
    m_showResults = false;
    // What ran was abandoned, so nothing will stop its spinner.
    m_isSearching = false;
    if (any)
        changed();
}

void OriginalSourceEditorModel::performSearch()
{
    // Title and category are read once, so the check and the request below use the same values.
    const QString title = m_draft.title;
    const SourceCategory category = m_draft.category;
    if (title.isEmpty() || !supportsSearch(category))
        return;
    // Raising before capturing makes the number unique to this search: a request started at 8 is
    // outdated as soon as the next search or pick makes it 9.
    abandonSearch();
    const quint64 generation = m_generation;
    m_isSearching = true;
    m_searchError.clear();
    m_showResults = false;
    // Listeners learn of the running search before the request goes out, so the signal of its
    // answer comes second.
    changed();
    // Compares at the moment the answer arrives, not now; the captured copy stays fixed while
    // m_generation moves on.
    const auto current = [this, generation] { return generation == m_generation; };
    if (category == SourceCategory::Music) {
        whenSettled(
            m_services.searchTracks(title, m_draft.creator, musicSearchLimit), this,
            [this, current](const QList<TrackResult> &tracks) {
                if (current())
                    applyMusicAnswer(tracks);
            },
            [this, current] {
                if (current())
                    applySearchFailure(QStringLiteral("couldn't reach MusicBrainz -- you can fill in the fields manually"));
            });
    } else {
        whenSettled(
            m_services.searchWikidata(title, category), this,
            [this, current](const QList<SearchResult> &results) {
                if (current())
                    applyWikidataAnswer(results);
            },
            [this, current] {
                if (current())
                    applySearchFailure(QStringLiteral("couldn't reach Wikidata -- you can fill in the fields manually"));
            });
    }
}

void OriginalSourceEditorModel::applyMusicAnswer(const QList<TrackResult> &tracks)
{
    // The map and the list are rebuilt together, since a pick finds its recording through the id
    // in the list entry.
    m_musicResultsById.clear();
    m_searchResults.clear();
    for (const TrackResult &track : tracks) {
        // An id repeated in one answer keeps its first, best-scored recording.
        if (!m_musicResultsById.contains(track.id))
            m_musicResultsById.insert(track.id, track);
        // Repeated ids still get an entry each, so the list may be longer than the map. The entry
        // holds only what is displayed; the full recording stays in the map.
        m_searchResults.append({track.id, track.title, track.subtitle()});
    }
    m_showResults = true;
    m_isSearching = false;
    if (tracks.isEmpty())
        m_searchError = kNoMatches;
    changed();
}

void OriginalSourceEditorModel::applyWikidataAnswer(const QList<SearchResult> &results)
{
    // Replaces the whole list, so nothing of an earlier answer remains beside the new entries.
    m_searchResults = results;
    m_showResults = true;
    m_isSearching = false;
    if (results.isEmpty())
        m_searchError = kNoMatches;
    changed();
}

void OriginalSourceEditorModel::applySearchFailure(const QString &message)
{
    m_isSearching = false;
    // Closes the list without emptying it, so entries of an earlier search are not offered next to
    // the failure message.
    m_showResults = false;
    m_searchError = message;
    changed();
}

void OriginalSourceEditorModel::selectResult(const SearchResult &result)
{
    // Outdates both a search still running and the details request of an earlier pick, so the last
    // pick wins.
    abandonSearch();
    m_showResults = false;
    m_searchResults.clear();
    // A picker left open by an earlier pick offers platforms of another title.
    m_showPlatformPicker = false;
    m_platformChoices.clear();
    if (m_draft.category == SourceCategory::Music) {
        m_isSearching = false;
        changed();
        // The recording is already in m_musicResultsById, which is why that map is not cleared
        // with the list above.
        applyMusicPick(result);
        return;
    }
    const quint64 generation = m_generation;
    m_isSearching = true;
    changed();
    whenSettled(
        m_services.fetchDetails(result.id, m_draft.category), this,
        [this, generation, result](const WikidataDetails &details) {
            // Captured after the raise above, so this holds until a newer search, pick or reset.
            if (generation == m_generation)
                applyDetails(result, details);
        },
        [this, generation, result] {
            if (generation != m_generation)
                return;
            // The picked label is kept as the title, so the pick is not lost entirely; the message
            // says that the rest could not be filled in.
            m_draft.title = result.label;
            m_isSearching = false;
            m_searchError = QStringLiteral("got the title but couldn't fetch full details");
            changed();
            Q_EMIT textsChanged();
            Q_EMIT draftEdited(m_draft);
        });
}

void OriginalSourceEditorModel::applyDetails(const SearchResult &picked, const WikidataDetails &details)
{
    const OriginalSourceDraft &found = details.draft;
    // The title always changes with a pick: the fetched one if there is one, otherwise the label
    // the user clicked.
    m_draft.title = found.title.isEmpty() ? picked.label : found.title;
    m_draft.wikidataId = found.wikidataId;
    for (QString OriginalSourceDraft::*field : {&OriginalSourceDraft::year, &OriginalSourceDraft::director,
                                                &OriginalSourceDraft::studio, &OriginalSourceDraft::developer,
                                                &OriginalSourceDraft::creator, &OriginalSourceDraft::album,
                                                &OriginalSourceDraft::provider}) {
        // An empty found value means nothing was found, so it must not erase what the draft
        // already has.
        if (!(found.*field).isEmpty())
            m_draft.*field = found.*field;
    }
    m_isSearching = false;
    // Three cases: no list falls back to the draft's own platform, one entry is applied directly,
    // and several, say three, are put to the user while the draft's platform stays as it is.
    if (details.platforms.isEmpty()) {
        if (!found.platform.isEmpty())
            m_draft.platform = found.platform;
    } else if (details.platforms.size() == 1) {
        m_draft.platform = details.platforms.first();
    } else {
        m_platformChoices = details.platforms;
        m_showPlatformPicker = true;
    }
    changed();
    Q_EMIT textsChanged();
    Q_EMIT draftEdited(m_draft);
}

void OriginalSourceEditorModel::applyMusicPick(const SearchResult &picked)
{
    const auto found = m_musicResultsById.constFind(picked.id);
    // An id without a stored recording still gives a title, but musicTagsReady is not emitted for
    // it.
    if (found == m_musicResultsById.cend()) {
        m_draft.title = picked.label;
        Q_EMIT textsChanged();
        Q_EMIT draftEdited(m_draft);
        return;
    }
    // Copied out of the map, since a slot of the first two signals may clear the map while the
    // third still needs the track.
    const TrackResult track = *found;
    m_draft.title = track.title;
    // Points into the local track, so the table must not outlive this function.
    const std::pair<QString OriginalSourceDraft::*, const QString *> fills[] = {
        {&OriginalSourceDraft::creator, &track.artist},
        {&OriginalSourceDraft::album, &track.album},
        {&OriginalSourceDraft::provider, &track.label},
        {&OriginalSourceDraft::year, &track.year},
    };
    for (const auto &[field, value] : fills) {
        if (!value->isEmpty())
            m_draft.*field = *value;
    }
    Q_EMIT textsChanged();
    Q_EMIT draftEdited(m_draft);
    // Built from the track rather than the draft, so a text the draft kept for lack of a found
    // value does not leak into the tags.
    Q_EMIT musicTagsReady(MusicTagInfo{track.title, track.artist, track.album, track.year});
}

void OriginalSourceEditorModel::choosePlatform(const QString &name)
{
    // Announced like any other edit, since the details were already reported before the user could
    // choose.
    m_draft.platform = name;
    m_showPlatformPicker = false;
    m_platformChoices.clear();
    changed();
    Q_EMIT textsChanged();
    Q_EMIT draftEdited(m_draft);
}

bool OriginalSourceEditorModel::searchButtonIsTourTarget() const
{
    return m_draft.category == SourceCategory::FilmTV && m_defaults.onboardingStep() == 2
           && m_defaults.onboardingReportStep() == 8;
}

void OriginalSourceEditorModel::searchButtonShown()
{
    // The tour state is checked after the delay, so a step or category left in the meantime starts
    // no pulse.
    QTimer::singleShot(100, this, [this] {
        if (searchButtonIsTourTarget())
            setFilmSearchPulse(true);
    });
}

void OriginalSourceEditorModel::setFilmSearchPulse(bool on)
{
    // Setting the same state again is silent, so repeated calls do not restart the pulse.
    if (m_filmSearchPulseOn == on)
        return;
    m_filmSearchPulseOn = on;
    Q_EMIT pulseChanged();
}

QString OriginalSourceEditorModel::searchTooltip(SourceCategory category)
{
    return category == SourceCategory::Music ? QStringLiteral("search MusicBrainz") : QStringLiteral("search Wikidata");
}

int OriginalSourceEditorModel::resultPanelHeight(int entries)
{
    // Each entry adds 36 to a base of 4: three entries give 112, and ten would give 364 but are
    // held at 220.
    return std::min(36 * entries + 4, 220);
}

std::pair<MainStyle::Tone, double> OriginalSourceEditorModel::scoreDot(int score)
{
    // The order matters: a 95 would also pass the second test, so the higher limit must come
    // first.
    if (score >= 90)
        return {MainStyle::Tone::Green, 0.8};
    if (score >= 75)
        return {MainStyle::Tone::Orange, 0.8};
    return {MainStyle::Tone::Secondary, 0.4};
}
