/*
 * Holds the draft being edited and what is shown around it, without any widget, and tells the view
 * what to redraw: layoutChanged for other rows, textsChanged for other contents, draftEdited for a
 * change the host should take over. Whole drafts enter through showDraft and updateDraft, single
 * changes through setText and chooseCategory. The draft is written before these signals go out, so
 * a slot that reads it back gets the new values. The static functions at the end fix, for each
 * category, whether it can be searched, its title field and its rows.
 */
#include "OriginalSourceEditorModel.h"

#include "base/Defaults.h"
#include "records/DraftCategoryChange.h"

using D = OriginalSourceDraft;
using Kind = OriginalSourceEditorModel::Row::Kind;

// Keeps a reference to defaults, which must outlive this object.
OriginalSourceEditorModel::OriginalSourceEditorModel(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_services(TitleSearchServices::shared())
{
}

void OriginalSourceEditorModel::showDraft(const OriginalSourceDraft &draft)
{
    // Both comparisons need the old draft, so they come before it is overwritten. Open extra rows
    // count as a layout change even within one category, because they are folded away below.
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
    // draftEdited is not sent: showing a draft is no edit, and the host already has it.
    if (relayout)
        Q_EMIT layoutChanged();
    if (texts)
        Q_EMIT textsChanged();
}

// Within one category the host's texts are taken over and textsChanged is sent, but not
// draftEdited, so the host does not hear its own change back.
void OriginalSourceEditorModel::updateDraft(const OriginalSourceDraft &draft)
{
    if (draft.category == m_draft.category) {
        if (draft == m_draft)
            return;
        m_draft = draft;
        Q_EMIT textsChanged();
        return;
    }
    // Stores the host's texts under the old category first. With Music shown and a Game draft
    // coming in, the texts are kept as Music and chooseCategory(Game) then sees a real change;
    // with the new category already stored it would find nothing to do and return.
    OriginalSourceDraft texts = draft;
    texts.category = m_draft.category;
    m_draft = texts;
    chooseCategory(draft.category);
}

void OriginalSourceEditorModel::chooseCategory(SourceCategory category)
{
    // Changes m_draft in place; when it reports no change, nothing is reset and no signal is sent.
    if (!DraftCategoryChange::apply(m_draft, category))
        return;
    m_showMore = category == SourceCategory::OriginalFootage && m_defaults.originalFootageShowMoreByDefault();
    resetSearch();
    setFilmSearchPulse(searchButtonIsTourTarget());
    // The rows are replaced before their texts are refreshed, and the host is told last, when
    // directly connected views already show the new category.
    Q_EMIT layoutChanged();
    Q_EMIT textsChanged();
    Q_EMIT draftEdited(m_draft);
}

// Sends no textsChanged, since the field being typed in already shows the text. An unchanged text
// sends nothing at all.
void OriginalSourceEditorModel::setText(QString OriginalSourceDraft::*field, const QString &text)
{
    if (m_draft.*field == text)
        return;
    m_draft.*field = text;
    // An emptied title ends the search that it started.
    if (field == &D::title && text.isEmpty())
        resetSearch();
    Q_EMIT draftEdited(m_draft);
}

// Folding the extra rows leaves their texts in the draft, so they are back when the rows are
// opened again.
void OriginalSourceEditorModel::toggleMoreFields()
{
    m_showMore = !m_showMore;
    Q_EMIT layoutChanged();
}

bool OriginalSourceEditorModel::showsMusicTip() const
{
    return m_draft.category == SourceCategory::Music && m_searchError.isEmpty();
}

bool OriginalSourceEditorModel::supportsSearch(SourceCategory category)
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
    // There is no default branch, so a compiler can point out a category that is not listed; until
    // it is, it counts as not searchable.
    return false;
}

QString OriginalSourceEditorModel::titlePlaceholder(SourceCategory category)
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

int OriginalSourceEditorModel::titleWidth(SourceCategory category)
{
    return supportsSearch(category) ? 230 : 280;
}

// Categories share the draft's texts under different labels: studio is "studio:" for a film,
// "network:" for TV and "location:" for own footage, and provider is "label:" for music and
// "camera:" for own footage. Code that reads a text must therefore look at the category as well.
QList<OriginalSourceEditorModel::Row> OriginalSourceEditorModel::rows(SourceCategory category)
{
    const auto row = [](const char *label, QString D::*field, const char *placeholder, int width,
                        Kind kind = Kind::Plain) {
        return Row{QString::fromUtf8(label), field, QString::fromUtf8(placeholder), width, kind};
    };
    // Shared by the categories that ask for a plain year; own footage puts a whole date into the
    // same text and so has a wider row of its own.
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
    // The notes row comes before the Extra ones, which a view leaves out until more fields are
    // asked for.
    case SourceCategory::OriginalFootage:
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
