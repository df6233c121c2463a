#pragma once

#include "core/media/MusicTagInfo.h"
#include "core/records/OriginalSourceDraft.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/TitleSearchServices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class Defaults;

// The state of the original-source editor without its widgets: the draft it edits, whether the
// extra original-footage rows are shown, the rows each category shows, and the title search (the
// running request, the result list, the platform picker, the message and the tour pulse).
// Every search and details request carries a generation: an answer that arrives after a newer
// search, a newer pick, a category change, an emptied title or another draft changes nothing.
// Showing a draft starts afresh and empties nothing; a category change, from a chip or from the
// host, empties what the new category drops. Lives on the GUI thread; owned by its editor.
class OriginalSourceEditorPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OriginalSourceEditorPresenter)

public:
    // One text row of a category: its label, the draft text it edits, its placeholder and the
    // widest its field may grow.
    struct Row
    {
        enum class Kind { Plain, SeasonEpisode, Library, Extra };
        QString label;
        QString OriginalSourceDraft::*field;
        QString placeholder;
        int width;
        Kind kind = Kind::Plain;
    };

    explicit OriginalSourceEditorPresenter(Defaults &defaults, QObject *parent = nullptr);

    const OriginalSourceDraft &draft() const { return m_draft; }
    // Shows a draft afresh: the extra rows hide, the search message goes; no text is emptied.
    void showDraft(const OriginalSourceDraft &draft);
    // The host changed its draft while the editor shows it: a new category runs the category
    // change over the host's texts (reported through draftEdited); otherwise only texts change.
    void updateDraft(const OriginalSourceDraft &draft);
    // A chip or the host picks a category; the same category is no change.
    void chooseCategory(SourceCategory category);
    // The user edits one text of the draft.
    void setText(QString OriginalSourceDraft::*field, const QString &text);

    bool showMoreOriginalFields() const { return m_showMore; }
    void toggleMoreFields();
    QString searchError() const { return m_searchError; }
    // Only Music shows the tip, and only while no search message stands.
    bool showsMusicTip() const;

    // --- The title search ---
    using SearchResult = WikidataSearchResult;
    using TrackResult = MusicBrainzService::TrackResult;
    static constexpr int musicSearchLimit = 12;

    void setSearchServices(TitleSearchServices services);
    // Searches the draft's title as typed (Wikidata or the music database by category); an
    // empty title does nothing.
    void performSearch();
    // Applies one entry of the list: details fetched for a Wikidata entry, the recording of a
    // music entry at once.
    void selectResult(const SearchResult &result);
    void choosePlatform(const QString &name);

    bool isSearching() const { return m_isSearching; }
    // The search button's state: a title to search and nothing running.
    bool canSearch() const { return !m_draft.title.isEmpty() && !m_isSearching; }
    // The list is drawn only when it is open and holds entries.
    bool showsResults() const { return m_showResults && !m_searchResults.isEmpty(); }
    const QList<SearchResult> &searchResults() const { return m_searchResults; }
    const QHash<QString, TrackResult> &musicResultsById() const { return m_musicResultsById; }
    bool showsPlatformPicker() const { return m_showPlatformPicker && !m_platformChoices.isEmpty(); }
    QStringList platformChoices() const { return m_platformChoices; }

    // The tour points at the search button while Film is chosen at tour steps 2 and 8.
    bool searchButtonIsTourTarget() const;
    bool filmSearchPulseOn() const { return m_filmSearchPulseOn; }
    // The search button came on screen: the pulse starts a moment later when it is the target.
    void searchButtonShown();

    static QString searchTooltip(SourceCategory category);
    // 36 a row plus 4, at most 220.
    static int resultPanelHeight(int entries);
    // The tone and opacity of a recording's score dot: green from 90, orange from 75, grey below.
    static std::pair<MainStyle::Tone, double> scoreDot(int score);

    static bool supportsSearch(SourceCategory category);
    static QString titlePlaceholder(SourceCategory category);
    // 230 beside the search button, 280 without one.
    static int titleWidth(SourceCategory category);
    // The rows under the title, in order; Original lists its four extra rows last.
    static QList<Row> rows(SourceCategory category);

Q_SIGNALS:
    // The user changed the draft (a row or a chip).
    void draftEdited(const OriginalSourceDraft &draft);
    // The rows to show changed: another category, another draft, more or fewer fields.
    void layoutChanged();
    // One or more texts changed from outside the row being typed in.
    void textsChanged();
    // The search's running flag, message, list or platform picker changed.
    void searchStateChanged();
    void pulseChanged();
    // A picked track's own values, empty ones included, once per pick.
    void musicTagsReady(const MusicTagInfo &tags);

private:
    void resetSearch();
    // Abandons what runs: no later answer of it will apply.
    void abandonSearch();
    void setFilmSearchPulse(bool on);
    void applyMusicAnswer(const QList<TrackResult> &tracks);
    void applyWikidataAnswer(const QList<SearchResult> &results);
    void applySearchFailure(const QString &message);
    void applyDetails(const SearchResult &picked, const WikidataDetails &details);
    void applyMusicPick(const SearchResult &picked);
    void changed();

    Defaults &m_defaults;
    OriginalSourceDraft m_draft;
    bool m_showMore = false;
    QString m_searchError;

    TitleSearchServices m_services;
    quint64 m_generation = 0;
    QList<SearchResult> m_searchResults;
    bool m_isSearching = false;
    bool m_showResults = false;
    QStringList m_platformChoices;
    bool m_showPlatformPicker = false;
    QHash<QString, TrackResult> m_musicResultsById;
    bool m_filmSearchPulseOn = false;
};
