/*
 * Holds one source draft for an editor and turns edits, category switches and search answers into
 * changes of that draft, with signals that tell a view what to redraw. Each category maps to a
 * list of rows whose member pointers say which draft text they edit. A search goes from
 * performSearch through an answer handler to selectResult, which fills the draft at once for music
 * and after a second request otherwise. The requests share m_generation: raising it outdates
 * whatever still runs, because a callback applies its answer only while the number it captured
 * still stands.
 */
#include "ui/widgets/OriginalSourceEditorPresenter.h"

#include "core/base/Defaults.h"
#include "core/records/DraftCategoryChange.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using D = OriginalSourceDraft;
using Kind = OriginalSourceEditorPresenter::Row::Kind;

OriginalSourceEditorPresenter::OriginalSourceEditorPresenter(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_services(TitleSearchServices::shared())
{
}

// Emits no draftEdited, since the draft comes from outside and the caller already has it.
void OriginalSourceEditorPresenter::showDraft(const OriginalSourceDraft &draft)
{
    // Both comparisons need the old m_draft, so they come before the assignment. An open set of
    // extra rows also counts as a layout change, because it is closed below.
    const bool relayout = draft.category != m_draft.category || m_showMore;
    const bool texts = draft != m_draft;
    m_draft = draft;
    m_showMore = false;
    resetSearch();
    // Another draft: a platform choice for the one before has no place in it.
    if (!m_platformChoices.isEmpty()) {
        m_platformChoices.clear();
        m_showPlatformPicker = false;
        Q_EMIT searchStateChanged();
    }
    if (relayout)
        Q_EMIT layoutChanged();
    if (texts)
        Q_EMIT textsChanged();
}

void OriginalSourceEditorPresenter::updateDraft(const OriginalSourceDraft &draft)
{
    if (draft.category == m_draft.category) {
        // A host that hands back the very draft it got from draftEdited stops here, so the two do
        // not keep notifying each other.
        if (draft == m_draft)
            return;
        m_draft = draft;
        Q_EMIT textsChanged();
        return;
    }
    // The host's texts are stored under the old category first, so that chooseCategory still has a
    // change to make. With Music shown and a Game draft coming in, m_draft briefly holds the new
    // texts as Music and is then moved to Game.
    OriginalSourceDraft texts = draft;
    texts.category = m_draft.category;
    m_draft = texts;
    chooseCategory(draft.category);
}

void OriginalSourceEditorPresenter::chooseCategory(SourceCategory category)
{
    if (!DraftCategoryChange::apply(m_draft, category))
        return;
    // Only original footage reads the default; for the other categories the flag falls back to
    // false, so an opened state does not carry over.
    m_showMore = category == SourceCategory::OriginalFootage && m_defaults.originalFootageShowMoreByDefault();
    // Results and messages found for the old category do not fit the new one, and a request still
    // running for it must not answer into it.
    resetSearch();
    // Evaluated after the draft has its new category, so leaving film switches the pulse off and
    // entering it during the tour step switches it on.
    setFilmSearchPulse(searchButtonIsTourTarget());
    // The layout goes out before the texts, so a listener that rebuilds its rows on the first
    // signal has them in place for the second.
    Q_EMIT layoutChanged();
    Q_EMIT textsChanged();
    Q_EMIT draftEdited(m_draft);
}

// The member pointer lets one setter serve the rows of all categories. No textsChanged is emitted:
// the field being typed in already shows the text, and writing it back could disturb the typing.
void OriginalSourceEditorPresenter::setText(QString OriginalSourceDraft::*field, const QString &text)
{
    if (m_draft.*field == text)
        return;
    m_draft.*field = text;
    // An emptied title ends the search that it started.
    if (field == &D::title && text.isEmpty())
        resetSearch();
    Q_EMIT draftEdited(m_draft);
}

void OriginalSourceEditorPresenter::toggleMoreFields()
{
    m_showMore = !m_showMore;
    Q_EMIT layoutChanged();
}

bool OriginalSourceEditorPresenter::showsMusicTip() const
{
    return m_draft.category == SourceCategory::Music && m_searchError.isEmpty();
}

bool OriginalSourceEditorPresenter::supportsSearch(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV:
    case SourceCategory::TV:
    case SourceCategory::Game:
    case SourceCategory::Music:
        return true;
    case SourceCategory::Stock:
    case SourceCategory::Manual:
    case SourceCategory::OriginalFootage:
        return false;
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a newly added category is not handled.
    return false;
}

QString OriginalSourceEditorPresenter::titlePlaceholder(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV: return QStringLiteral("film title");
    case SourceCategory::TV: return QStringLiteral("show title");
    case SourceCategory::Game: return QStringLiteral("game title");
    case SourceCategory::Stock: return QStringLiteral("asset description");
    case SourceCategory::Music: return QStringLiteral("track title");
    case SourceCategory::Manual: return QStringLiteral("title or description");
    case SourceCategory::OriginalFootage:
        return QStringLiteral("label or description (e.g. B-roll - warehouse exterior)");
    }
    return {};
}

int OriginalSourceEditorPresenter::titleWidth(SourceCategory category)
{
    return supportsSearch(category) ? 230 : 280;
}

// Labels belong to the category, but the storage is shared: studio holds a film's studio, a show's
// network or the location of original footage, and agency holds a wire service, a music library or
// a camera unit. Anything that reads a draft field must look at the category to know what the text
// means.
QList<OriginalSourceEditorPresenter::Row> OriginalSourceEditorPresenter::rows(SourceCategory category)
{
    const auto row = [](const char *label, QString D::*field, const char *placeholder, int width,
                        Kind kind = Kind::Plain) {
        return Row{QString::fromUtf8(label), field, QString::fromUtf8(placeholder), width, kind};
    };
    const Row year = row("year:", &D::year, "year", 60);
    const auto notes = [&](const char *placeholder) { return row("notes:", &D::notes, placeholder, 200); };
    const char *relevant = "licensing, permissions, anything relevant";
    switch (category) {
    case SourceCategory::FilmTV:
        return {year, row("director:", &D::director, "director name", 200),
                row("studio:", &D::studio, "studio name", 200), notes(relevant)};
    case SourceCategory::TV:
        // The season row also holds the episode field.
        return {row("season:", &D::season, "#", 40, Kind::SeasonEpisode),
                row("ep title:", &D::episodeTitle, "episode title", 200), year,
                row("network:", &D::studio, "network or studio", 200), notes(relevant)};
    case SourceCategory::Game:
        return {year, row("developer:", &D::developer, "developer name", 200),
                row("platform:", &D::platform, "platform", 200), notes(relevant)};
    case SourceCategory::Stock:
        return {row("provider:", &D::provider, "Getty, Shutterstock, AP, etc.", 200),
                row("asset ID:", &D::assetId, "ID number", 200),
                row("creator:", &D::creator, "photographer or creator", 200),
                row("agency:", &D::agency, "agency or wire service", 200),
                row("caption:", &D::sourceDescription, "description or caption", 200), year,
                notes("license type, invoice number, anything relevant")};
    case SourceCategory::Music:
        return {row("artist / source:", &D::creator, "artist, composer, or game name", 200),
                row("album:", &D::album, "album title", 200), row("label:", &D::provider, "label or publisher", 200),
                row("library:", &D::agency, "eg Epidemic Sound, PremiumBeat", 150, Kind::Library), year,
                notes("licensing, sync rights, anything relevant")};
    case SourceCategory::Manual:
        return {row("creator:", &D::creator, "creator or username", 200), year,
                notes("how you got it, anything you know")};
    case SourceCategory::OriginalFootage:
        // The date goes into the year field as free text, so year cannot be assumed to be a
        // four-digit number.
        return {row("date:", &D::year, "2026-01-15 or Jan 2026", 200),
                row("location:", &D::studio, "where it was shot", 200),
                row("operator:", &D::creator, "who shot it", 200),
                row("camera:", &D::provider, "camera or device", 200), notes("anything else worth noting"),
                row("subjects:", &D::outlet, "people or subjects in frame", 200, Kind::Extra),
                row("rec type:", &D::sourceDescription, "interview, b-roll, doc...", 200, Kind::Extra),
                row("cam unit:", &D::agency, "A-cam, B-cam, C-cam...", 200, Kind::Extra),
                row("card no:", &D::assetId, "card or roll number", 200, Kind::Extra)};
    }
    return {};
}

// The title search of OriginalSourceEditorPresenter: the requests, their answers and the picks.

namespace {

const QString kNoMatches = QStringLiteral("no matches found -- you can fill in the fields manually");

// Continues on the GUI thread, and only while the presenter lives.
template <typename T, typename Answer, typename Failure>
void whenSettled(QFuture<T> future, OriginalSourceEditorPresenter *presenter, Answer answer, Failure failure)
{
    // Naming the application object as context brings each continuation to that object's thread.
    // Failure and cancellation share one callback, so a cancelled request also ends the waiting
    // state. Because onFailed follows then, an exception thrown inside answer reaches failure too.
    future
        .then(QCoreApplication::instance(),
              [self = QPointer<OriginalSourceEditorPresenter>(presenter), answer](const T &value) {
                  // The callers' lambdas capture a bare this, so the pointer has to be tested
                  // before they are called.
                  if (self)
                      answer(value);
              })
        .onFailed(QCoreApplication::instance(), [self = QPointer<OriginalSourceEditorPresenter>(presenter), failure] {
            if (self)
                failure();
        })
        .onCanceled(QCoreApplication::instance(), [self = QPointer<OriginalSourceEditorPresenter>(presenter), failure] {
            if (self)
                failure();
        });
}

} // namespace

void OriginalSourceEditorPresenter::setSearchServices(TitleSearchServices services)
{
    // The generation is not raised here, so a request already started with the previous services
    // may still deliver its answer.
    m_services = std::move(services);
}

void OriginalSourceEditorPresenter::changed()
{
    Q_EMIT searchStateChanged();
}

void OriginalSourceEditorPresenter::abandonSearch()
{
    // Nothing is cancelled: the request runs on and its answer is dropped on arrival. That answer
    // will not clear m_isSearching any more, so each caller has to set the flag itself.
    ++m_generation;
}

void OriginalSourceEditorPresenter::resetSearch()
{
    abandonSearch();
    // Taken before the clearing, so that a reset with nothing to clear stays silent.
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

void OriginalSourceEditorPresenter::performSearch()
{
    const QString title = m_draft.title;
    const SourceCategory category = m_draft.category;
    if (title.isEmpty() || !supportsSearch(category))
        return;
    // The number is raised first and captured afterwards, so it belongs to this request alone. If
    // it goes from 4 to 5 here and a second search makes it 6, the late answer carrying 5 is
    // ignored.
    abandonSearch();
    const quint64 generation = m_generation;
    m_isSearching = true;
    m_searchError.clear();
    // The earlier list is only closed; its entries stay stored until an answer replaces them.
    m_showResults = false;
    // The waiting state is complete and announced before the request is made, so even a very quick
    // answer comes after it and is not overwritten.
    changed();
    const auto current = [this, generation] { return generation == m_generation; };
    if (category == SourceCategory::Music) {
        // Music also sends the draft's creator, the text under "artist / source", to go with the
        // title.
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
        // Film, TV and game searches share this path and differ only in the category passed along.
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

void OriginalSourceEditorPresenter::applyMusicAnswer(const QList<TrackResult> &tracks)
{
    m_musicResultsById.clear();
    m_searchResults.clear();
    for (const TrackResult &track : tracks) {
        // An id repeated in one answer keeps its first, best-scored recording.
        if (!m_musicResultsById.contains(track.id))
            m_musicResultsById.insert(track.id, track);
        // Every track gets its own list entry, even when its id repeats. Ids a, a, b give three
        // entries but two stored recordings, and picking either a applies the first one.
        m_searchResults.append({track.id, track.title, track.subtitle()});
    }
    // Set for an empty answer too; showsResults also asks for entries, so in that case only the
    // message appears.
    m_showResults = true;
    m_isSearching = false;
    if (tracks.isEmpty())
        m_searchError = kNoMatches;
    changed();
}

void OriginalSourceEditorPresenter::applyWikidataAnswer(const QList<SearchResult> &results)
{
    m_searchResults = results;
    m_showResults = true;
    m_isSearching = false;
    if (results.isEmpty())
        m_searchError = kNoMatches;
    changed();
}

void OriginalSourceEditorPresenter::applySearchFailure(const QString &message)
{
    // The draft is left alone, so the user can go on filling in fields by hand. Callers check the
    // generation before they get here.
    m_isSearching = false;
    m_showResults = false;
    m_searchError = message;
    changed();
}

void OriginalSourceEditorPresenter::selectResult(const SearchResult &result)
{
    // A search answer still on its way would reopen the list, and the details of an earlier pick
    // would overwrite this one.
    abandonSearch();
    m_showResults = false;
    m_searchResults.clear();
    m_showPlatformPicker = false;
    m_platformChoices.clear();
    // A music pick needs no request, because the search answer already brought the recordings.
    // m_musicResultsById is therefore left filled above; applyMusicPick looks the entry up in it.
    if (m_draft.category == SourceCategory::Music) {
        m_isSearching = false;
        changed();
        applyMusicPick(result);
        return;
    }
    // Read after abandonSearch, so this pick holds the newest number until something else raises
    // it.
    const quint64 generation = m_generation;
    m_isSearching = true;
    changed();
    whenSettled(
        m_services.fetchDetails(result.id, m_draft.category), this,
        [this, generation, result](const WikidataDetails &details) {
            if (generation == m_generation)
                applyDetails(result, details);
        },
        [this, generation, result] {
            if (generation != m_generation)
                return;
            // The label from the list still serves as the title when the details fail; the other
            // fields keep what they held.
            m_draft.title = result.label;
            m_isSearching = false;
            m_searchError = QStringLiteral("got the title but couldn't fetch full details");
            changed();
            Q_EMIT textsChanged();
            Q_EMIT draftEdited(m_draft);
        });
}

void OriginalSourceEditorPresenter::applyDetails(const SearchResult &picked, const WikidataDetails &details)
{
    const OriginalSourceDraft &found = details.draft;
    m_draft.title = found.title.isEmpty() ? picked.label : found.title;
    // Assigned even when empty, unlike the fields below, so the id of an earlier pick does not
    // stay beside a new title.
    m_draft.wikidataId = found.wikidataId;
    for (QString OriginalSourceDraft::*field : {&OriginalSourceDraft::year, &OriginalSourceDraft::director,
                                                &OriginalSourceDraft::studio, &OriginalSourceDraft::developer,
                                                &OriginalSourceDraft::creator, &OriginalSourceDraft::album,
                                                &OriginalSourceDraft::provider}) {
        // Only found values overwrite. If the details bring the year 1999 but no director, the
        // year is replaced and a director the user typed survives.
        if (!(found.*field).isEmpty())
            m_draft.*field = found.*field;
    }
    m_isSearching = false;
    // With no platform list the draft's single value is used if there is one, and a list of one is
    // taken without asking. Two or more open the picker, and m_draft.platform keeps its old text
    // until choosePlatform is called.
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

void OriginalSourceEditorPresenter::applyMusicPick(const SearchResult &picked)
{
    const auto found = m_musicResultsById.constFind(picked.id);
    // Without a stored recording the label is all that is known, so only the title changes and no
    // music tags go out.
    if (found == m_musicResultsById.cend()) {
        m_draft.title = picked.label;
        Q_EMIT textsChanged();
        Q_EMIT draftEdited(m_draft);
        return;
    }
    // A copy, because slots run by the signals below may reset the search and empty the hash
    // before musicTagsReady reads the track.
    const TrackResult track = *found;
    m_draft.title = track.title;
    // The pointers refer to the local copy and are valid only within this call. The record label
    // lands in provider, which the music rows show as "label:".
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
    // The tags carry the track's own values, not the draft's. For a track without a year the draft
    // keeps its old year while the tag's year is empty.
    Q_EMIT musicTagsReady(MusicTagInfo{track.title, track.artist, track.album, track.year});
}

void OriginalSourceEditorPresenter::choosePlatform(const QString &name)
{
    // The name is stored as given, without a check against the offered choices.
    m_draft.platform = name;
    m_showPlatformPicker = false;
    m_platformChoices.clear();
    changed();
    Q_EMIT textsChanged();
    Q_EMIT draftEdited(m_draft);
}

bool OriginalSourceEditorPresenter::searchButtonIsTourTarget() const
{
    return m_draft.category == SourceCategory::FilmTV && m_defaults.onboardingStep() == 2
           && m_defaults.onboardingReportStep() == 8;
}

void OriginalSourceEditorPresenter::searchButtonShown()
{
    // The condition is tested when the timer fires, so a category change within the 100 ms counts.
    // With this as context, the timer does nothing once the presenter is gone.
    QTimer::singleShot(100, this, [this] {
        if (searchButtonIsTourTarget())
            setFilmSearchPulse(true);
    });
}

void OriginalSourceEditorPresenter::setFilmSearchPulse(bool on)
{
    if (m_filmSearchPulseOn == on)
        return;
    m_filmSearchPulseOn = on;
    Q_EMIT pulseChanged();
}

QString OriginalSourceEditorPresenter::searchTooltip(SourceCategory category)
{
    return category == SourceCategory::Music ? QStringLiteral("search MusicBrainz") : QStringLiteral("search Wikidata");
}

int OriginalSourceEditorPresenter::resultPanelHeight(int entries)
{
    // Five entries give 184 and six give exactly 220, so from the seventh on the height stays the
    // same.
    return std::min(36 * entries + 4, 220);
}

std::pair<MainStyle::Tone, double> OriginalSourceEditorPresenter::scoreDot(int score)
{
    // Tested from the top down, so each limit belongs to the better tone: 90 is green, 89 and 75
    // are orange, 74 is secondary.
    if (score >= 90)
        return {MainStyle::Tone::Green, 0.8};
    if (score >= 75)
        return {MainStyle::Tone::Orange, 0.8};
    return {MainStyle::Tone::Secondary, 0.4};
}
