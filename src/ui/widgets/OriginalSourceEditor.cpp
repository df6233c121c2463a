/*
 * Lets the user record where a clip comes from, through category chips, a searchable title and
 * text rows that depend on the category. Input goes to the presenter, which holds the draft and
 * answers with signals; the show methods and rebuildRows then read the presenter and repaint.
 * rebuildRows reaches furthest: it replaces the rows, then runs showCategory, showTexts and
 * showSearchState, the last two of which end in showSearchButton. The result list floats over the
 * rows outside the layout, so both size hints grow while it is open.
 */
#include "ui/widgets/OriginalSourceEditor.h"

#include "core/base/Defaults.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/OriginalSourceEditorPresenter.h"
#include "ui/widgets/SearchResultPanel.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using MainStyle::Tone;
using Row = OriginalSourceEditorPresenter::Row;

namespace {

// The least width of the label column; fitLabelColumn widens it when a label needs more.
constexpr int LabelBox = 62;
constexpr int RowSpacing = 6;
// Indents the lines that have no label in the column: the platform picker, the search error, the
// music tip and the more-fields control.
constexpr int RowIndent = 56;
constexpr int PlatformListWidth = 200;
constexpr int PlatformListMostHeight = 150;
// Where the floating result list sits, from the editor's top-left corner.
const QPoint ResultListOffset(60, 66);
// How far the list's shadow reaches below it.
constexpr int ResultListShadow = 10;

// Builds a style sheet colour; black with alpha 0.06 gives "rgba(0, 0, 0, 0.06)". The alpha runs
// from 0 to 1, unlike the three colour parts, which run from 0 to 255.
QString rgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Called without a parent, it returns a layout that nobody owns yet; the caller must add it to
// another layout, which then takes it over.
QHBoxLayout *rowLayout(QWidget *parent = nullptr)
{
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(RowSpacing);
    return row;
}

} // namespace

// Members are initialised in the order the class declares them: m_search must be declared before
// m_spinner and m_platformPicker before m_platformScroll, because the first of each pair is the
// other's parent.
OriginalSourceEditor::OriginalSourceEditor(Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_presenter(new OriginalSourceEditorPresenter(settings, this))
    , m_title(new QLineEdit(this))
    , m_search(new QPushButton(this))
    , m_spinner(new BusySpinner(16, m_search))
    , m_musicTip(MainStyle::label(QStringLiteral("tip: to narrow results, fill in the artist / source field before searching"),
                                  10, Tone::Tertiary, QFont::Normal, this))
    , m_searchError(MainStyle::label(QString(), 10, Tone::Orange, QFont::Normal, this))
    , m_platformPicker(new QWidget(this))
    , m_platformScroll(new QScrollArea(m_platformPicker))
    , m_results(new SearchResultPanel(this))
    , m_pulse(new QVariantAnimation(this))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(4, 0, 0, 0);
    m_column->setSpacing(8);

    auto *types = rowLayout();
    types->addWidget(MainStyle::label(QStringLiteral("type:"), 11, Tone::Secondary, QFont::Normal, this));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(3);
    for (const SourceCategory category : allSourceCategories) {
        auto *chip = new QPushButton(displayName(category), this);
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        // showCategory compares this text with the draft's category to find the selected chip, so
        // both sides must come from toString.
        chip->setProperty("category", toString(category));
        // The click changes no chip here; the highlight moves when the presenter reports a new
        // layout and rebuildRows runs showCategory.
        connect(chip, &QPushButton::clicked, this, [this, category] { m_presenter->chooseCategory(category); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    types->addLayout(chips);
    types->addStretch();
    m_column->addLayout(types);

    m_column->addWidget(MainStyle::label(
        QStringLiteral("optional: tag what this clip is from (e.g. a film, game, news segment)"), 10, Tone::Tertiary,
        QFont::Normal, this));

    auto *titleRow = rowLayout();
    m_titleLabel = rowLabel(QStringLiteral("title:"));
    titleRow->addWidget(m_titleLabel);
    m_title->setFont(MainStyle::font(12));
    m_title->setAccessibleName(QStringLiteral("title:"));
    titleRow->addWidget(m_title, 1);
    m_search->setObjectName(QStringLiteral("titleSearch"));
    m_search->setFixedSize(28, 22);
    m_search->setIconSize(QSize(12, 12));
    m_search->setAccessibleName(QStringLiteral("search"));
    m_spinner->setFixedSize(16, 16);
    // Centres the spinner by hand, as the button has no layout: (28 - 16) / 2 = 6 across and (22 -
    // 16) / 2 = 3 down. The button's fixed size has to be set first, since width() and height()
    // are read here.
    m_spinner->move((m_search->width() - 16) / 2, (m_search->height() - 16) / 2);
    m_spinner->hide();
    // Lets eventFilter tell the presenter when the button really comes on screen.
    m_search->installEventFilter(this);
    titleRow->addWidget(m_search);
    titleRow->addStretch();
    m_column->addLayout(titleRow);
    // textEdited fires for the user's typing and not for setText, so what showTexts writes into
    // the field does not come back to the presenter as an edit.
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_presenter->setText(&OriginalSourceDraft::title, text); });
    // Return works in the title field of every category, so the category is checked here; the
    // button needs no such check because showSearchButton hides it where there is no search.
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        if (OriginalSourceEditorPresenter::supportsSearch(m_presenter->draft().category))
            m_presenter->performSearch();
    });
    connect(m_search, &QPushButton::clicked, m_presenter, &OriginalSourceEditorPresenter::performSearch);

    // The platform picker: a caption over a short scrolling list of plain buttons.
    auto *picker = new QVBoxLayout(m_platformPicker);
    picker->setContentsMargins(RowIndent, 0, 0, 0);
    picker->setSpacing(2);
    picker->addWidget(MainStyle::label(QStringLiteral("choose platform:"), 10, Tone::Secondary, QFont::Normal,
                                       m_platformPicker));
    m_platformScroll->setObjectName(QStringLiteral("platformChoices"));
    m_platformScroll->setFrameShape(QFrame::NoFrame);
    // Lets the list take the width of the scroll area, so its buttons fill the line instead of
    // keeping their own width.
    m_platformScroll->setWidgetResizable(true);
    m_platformScroll->setMaximumWidth(PlatformListWidth);
    m_platformScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    picker->addWidget(m_platformScroll);
    m_column->addWidget(m_platformPicker);
    // Both lines wrap: in a narrow host the error or the tip would otherwise be cut off mid-word.
    m_searchError->setObjectName(QStringLiteral("searchError"));
    m_searchError->setContentsMargins(RowIndent, 0, 0, 0);
    m_searchError->setWordWrap(true);
    m_column->addWidget(m_searchError);
    m_musicTip->setContentsMargins(RowIndent, 0, 0, 0);
    m_musicTip->setWordWrap(true);
    m_column->addWidget(m_musicTip);

    m_results->hide();
    connect(m_results, &SearchResultPanel::picked, m_presenter, &OriginalSourceEditorPresenter::selectResult);

    // The tour's pulse fades the button's border and glow in and out for as long as it is on.
    m_pulse->setDuration(1400);
    // The level climbs from 0 to 1 at 700 ms and is back at 0 at 1400 ms. The easing acts on the
    // whole run before the key values are looked up: at 350 ms a progress of 0.25 eases to 0.125,
    // a quarter of the way to the middle key, so the level is 0.25.
    m_pulse->setKeyValueAt(0, 0.0);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1, 0.0);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // A count of -1 repeats until stop() is called.
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pulseLevel = value.toDouble();
        showSearchButton();
    });
    connect(m_presenter, &OriginalSourceEditorPresenter::pulseChanged, this, [this] {
        if (m_presenter->filmSearchPulseOn()) {
            m_pulse->start();
        } else {
            m_pulse->stop();
            // Stopping sends no closing value, so the last level would stay behind without this.
            m_pulseLevel = 0;
        }
        showSearchButton();
    });
    connect(m_presenter, &OriginalSourceEditorPresenter::musicTagsReady, this, &OriginalSourceEditor::musicTagsReady);
    // The button's state follows the title as it is typed.
    connect(m_presenter, &OriginalSourceEditorPresenter::draftEdited, this, &OriginalSourceEditor::showSearchButton);

    // Connected after showSearchButton, and slots run in the order they were connected: the button
    // is already up to date when a host hears of the edit.
    connect(m_presenter, &OriginalSourceEditorPresenter::draftEdited, this, &OriginalSourceEditor::draftEdited);
    connect(m_presenter, &OriginalSourceEditorPresenter::layoutChanged, this, &OriginalSourceEditor::rebuildRows);
    connect(m_presenter, &OriginalSourceEditorPresenter::textsChanged, this, &OriginalSourceEditor::showTexts);
    connect(m_presenter, &OriginalSourceEditorPresenter::searchStateChanged, this, &OriginalSourceEditor::showSearchState);
    // The first display waits for no signal. This has to come last, because rebuildRows uses the
    // title label, the chips, the search widgets and the column set up above.
    rebuildRows();
}

// The editor keeps no copy of the draft; this reads the presenter's, which the text fields and
// chips write to directly.
OriginalSourceDraft OriginalSourceEditor::draft() const
{
    return m_presenter->draft();
}

void OriginalSourceEditor::setDraft(const OriginalSourceDraft &draft)
{
    m_presenter->showDraft(draft);
}

void OriginalSourceEditor::updateDraft(const OriginalSourceDraft &draft)
{
    m_presenter->updateDraft(draft);
}

void OriginalSourceEditor::chooseCategory(SourceCategory category)
{
    m_presenter->chooseCategory(category);
}

// With fixedBox the label starts at the column's least width, right-aligned against its field. A
// label in the middle of a line, such as "episode:", passes false and keeps its natural width.
QLabel *OriginalSourceEditor::rowLabel(const QString &text, bool fixedBox)
{
    QLabel *label = MainStyle::label(text, 11, Tone::Secondary, QFont::Normal, this);
    if (fixedBox) {
        label->setFixedWidth(LabelBox);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

// Makes a field bound to one text of the draft through a pointer to member, so a single function
// serves all rows. m_rows must already be the new container, as it becomes the field's parent. The
// field is also listed in m_fields, where showTexts finds it when the draft changes from
// elsewhere.
QLineEdit *OriginalSourceEditor::textField(QString OriginalSourceDraft::*field, const QString &placeholder, int width)
{
    auto *edit = new QLineEdit(m_rows);
    edit->setFont(MainStyle::font(12));
    edit->setPlaceholderText(placeholder);
    edit->setMaximumWidth(width);
    edit->setText(m_presenter->draft().*field);
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_presenter->setText(field, text); });
    m_fields.append({field, edit});
    return edit;
}

void OriginalSourceEditor::rebuildRows()
{
    // Takes the old fields and labels with it and drops out of m_column. m_fields has to be
    // cleared before showTexts runs again, or it would write to deleted fields.
    delete m_rows;
    m_fields.clear();
    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const SourceCategory category = m_presenter->draft().category;
    const bool showMore = m_presenter->showMoreOriginalFields();
    // The title label outlives the rebuild but shares the column, so it is measured and resized
    // together with the new labels.
    QList<QLabel *> labels{m_titleLabel};
    for (const Row &row : OriginalSourceEditorPresenter::rows(category)) {
        if (row.kind == Row::Kind::Extra && !showMore)
            continue;
        auto *line = rowLayout();
        labels.append(rowLabel(row.label));
        line->addWidget(labels.last());
        QLineEdit *edit = textField(row.field, row.placeholder, row.width);
        edit->setAccessibleName(row.label);
        line->addWidget(edit, 1);
        if (row.kind == Row::Kind::SeasonEpisode) {
            line->addWidget(rowLabel(QStringLiteral("episode:"), false));
            QLineEdit *episode = textField(&OriginalSourceDraft::episode, QStringLiteral("#"), 40);
            episode->setAccessibleName(QStringLiteral("episode:"));
            line->addWidget(episode, 1);
        } else if (row.kind == Row::Kind::Library) {
            line->addWidget(MainStyle::label(QStringLiteral("for stock music libraries"), 10, Tone::Tertiary,
                                             QFont::Normal, m_rows));
        }
        line->addStretch();
        // The labels were created as children of the editor; adding the line to the layout of
        // m_rows moves them under m_rows, so the next rebuild deletes them as well.
        rows->addLayout(line);
        // The control sits after the fifth row, before the extra ones.
        if (category == SourceCategory::OriginalFootage && row.field == &OriginalSourceDraft::notes) {
            auto *more = MainStyle::plainButton(showMore ? QStringLiteral("\u25BE fewer fields")
                                                         : QStringLiteral("\u25B8 more fields"),
                                                10, Tone::Tertiary, QFont::Normal, m_rows);
            more->setObjectName(QStringLiteral("moreFields"));
            connect(more, &QPushButton::clicked, m_presenter, &OriginalSourceEditorPresenter::toggleMoreFields);
            auto *moreRow = rowLayout();
            moreRow->addSpacing(RowIndent);
            moreRow->addWidget(more);
            moreRow->addStretch();
            rows->addLayout(moreRow);
        }
    }
    fitLabelColumn(labels);
    // Appending puts the rows at the bottom again, since the rest of the column was added once in
    // the constructor and the old rows are gone.
    m_column->addWidget(m_rows);
    // A layout shows a new child only on the next pass of the event loop; the rows show now.
    m_rows->show();
    // The chips, title, tip, picker and search button stand outside m_rows and depend on the
    // category too, so they are brought up to date here.
    showCategory();
    showTexts();
    showSearchState();
}

// sizeHint follows a label's text and not the fixed width it was given earlier, so the column can
// shrink again. If the widest label asks for 84, all get 84; if none asks for more than 62, all
// get 62.
void OriginalSourceEditor::fitLabelColumn(const QList<QLabel *> &labels)
{
    // The column is as wide as its widest label, so a label such as "artist / source:" is never
    // cut, and the fields of every row still start at one edge.
    int width = LabelBox;
    for (const QLabel *label : labels)
        width = std::max(width, label->sizeHint().width());
    for (QLabel *label : labels)
        label->setFixedWidth(width);
}

// Marks the selected chip with the accent colour at 0.12 and a heavier font, and gives the others
// the primary colour at 0.06. The title field also takes its hint and its widest width from the
// category.
void OriginalSourceEditor::showCategory()
{
    const SourceCategory category = m_presenter->draft().category;
    const QColor accent = MainStyle::color(this, Tone::Accent);
    const QColor primary = MainStyle::color(this, Tone::Primary);
    const QColor secondary = MainStyle::color(this, Tone::Secondary);
    for (QPushButton *chip : m_chips) {
        const bool selected = chip->property("category").toString() == toString(category);
        chip->setFont(MainStyle::font(10, selected ? QFont::DemiBold : QFont::Normal));
        chip->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; padding: 3px 6px; "
                                           "background: %1; color: %2; }")
                                .arg(rgba(selected ? accent : primary, selected ? 0.12 : 0.06),
                                     (selected ? accent : secondary).name()));
    }
    m_title->setPlaceholderText(OriginalSourceEditorPresenter::titlePlaceholder(category));
    m_title->setMaximumWidth(OriginalSourceEditorPresenter::titleWidth(category));
}

void OriginalSourceEditor::showTexts()
{
    // Only texts that differ are written back, so the cursor of the field being typed in stays.
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    const OriginalSourceDraft &draft = m_presenter->draft();
    show(m_title, draft.title);
    for (const auto &[field, edit] : std::as_const(m_fields))
        show(edit, draft.*field);
    // A title filled from outside (a sheet's guess, a pick) can be searched for as a typed one.
    showSearchButton();
}

// Shows what belongs to a search: tip, error, platform picker, result list and button. It runs on
// searchStateChanged and at the end of each rebuild, so it must cope with being called when
// nothing has changed.
void OriginalSourceEditor::showSearchState()
{
    m_musicTip->setVisible(m_presenter->showsMusicTip());
    m_searchError->setText(m_presenter->searchError());
    m_searchError->setVisible(!m_presenter->searchError().isEmpty());
    showPlatformPicker();
    if (m_presenter->showsResults()) {
        // Scores are looked up by track id; a result that is not among the music results gets no
        // entry.
        QHash<QString, int> scores;
        for (const auto &track : m_presenter->musicResultsById())
            scores.insert(track.id, track.score);
        m_results->setEntries(m_presenter->searchResults(), scores);
        // The panel is in no layout, so nothing else would place it.
        m_results->move(ResultListOffset);
        m_results->show();
        // Above every other child of the editor.
        m_results->raise();
    } else {
        m_results->hide();
    }
    // The editor makes room for the open list (withRoomForResults).
    updateGeometry();
    showSearchButton();
}

// Sets the whole look of the button from the presenter's state and can be called at any time; the
// tour's pulse calls it for each new level. Where the category has no search it hides the button
// and leaves the rest as it was, to be set on the next call that shows it.
void OriginalSourceEditor::showSearchButton()
{
    const SourceCategory category = m_presenter->draft().category;
    const bool searches = OriginalSourceEditorPresenter::supportsSearch(category);
    m_search->setVisible(searches);
    if (!searches)
        return;
    const bool searching = m_presenter->isSearching();
    m_search->setEnabled(m_presenter->canSearch());
    m_search->setToolTip(OriginalSourceEditorPresenter::searchTooltip(category));
    m_spinner->setVisible(searching);
    const bool target = m_presenter->searchButtonIsTourTarget();
    const QColor accent = MainStyle::color(this, Tone::Accent);
    const QColor tint = target ? accent : MainStyle::color(this, Tone::Primary);
    // The icon gives way while searching, because the spinner is drawn in the same spot in the
    // middle of the button.
    m_search->setIcon(searching ? QIcon() : Symbols::icon(Symbol::MagnifyingGlass, tint, 12, this));
    // A level above 0 needs both the tour's target and a running pulse; otherwise the border and
    // the glow below are taken away.
    const double level = target && m_presenter->filmSearchPulseOn() ? m_pulseLevel : 0.0;
    m_search->setStyleSheet(level > 0 ? QStringLiteral("#titleSearch { border: 1.5px solid %1; border-radius: 5px; }")
                                            .arg(rgba(accent, level))
                                      : QString());
    if (level > 0) {
        auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(m_search->graphicsEffect());
        if (!glow) {
            // Made at the first level above 0 and then reused, so later steps only change its
            // colour. The button owns the effect once it is set.
            glow = new QGraphicsDropShadowEffect(m_search);
            glow->setOffset(0, 0);
            glow->setBlurRadius(12);
            m_search->setGraphicsEffect(glow);
        }
        QColor color = accent;
        // The glow is fainter than the border: at level 0.5 its alpha is 0.3, and at the peak 0.6.
        color.setAlphaF(0.6 * level);
        glow->setColor(color);
    } else if (m_search->graphicsEffect()) {
        // Setting a null effect deletes the installed one, so the pointer must be fetched afresh
        // each time and never kept.
        m_search->setGraphicsEffect(nullptr);
    }
}

// Builds the list of names anew on each call while the picker is shown. When it is hidden, the old
// list stays in the scroll area until the next showing replaces it.
void OriginalSourceEditor::showPlatformPicker()
{
    const bool shown = m_presenter->showsPlatformPicker();
    m_platformPicker->setVisible(shown);
    if (!shown)
        return;
    // The scroll area deletes the list it held.
    m_platformList = new QWidget;
    auto *list = new QVBoxLayout(m_platformList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const QString &name : m_presenter->platformChoices()) {
        QPushButton *choice = MainStyle::plainButton(name, 11, Tone::Primary, QFont::Normal, m_platformList);
        choice->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 8px; border: none; "
                                             "border-radius: 3px; background: %1; }")
                                  .arg(rgba(MainStyle::color(this, Tone::Primary), 0.04)));
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click leaves the focus where it was: the chosen button goes with the picker, and the
        // focus it would hand on would select the whole title, ready to be typed over.
        choice->setFocusPolicy(Qt::TabFocus);
        // The name is captured by value, since the loop's reference ends with the loop while the
        // button lives on.
        connect(choice, &QPushButton::clicked, m_presenter, [this, name] { m_presenter->choosePlatform(name); });
        list->addWidget(choice);
    }
    // Takes up spare height, so a few names stay together at the top.
    list->addStretch();
    m_platformScroll->setWidget(m_platformList);
    // As high as its names, up to the most: a scroll area asks for little, and a host that only
    // grows to its minimum would squeeze four names into a scrolling sliver.
    const int frame = 2 * m_platformScroll->frameWidth();
    // Names that need 96 pixels get 96 and no scroll bar; names that need 240 get 150 and scroll.
    // The height is taken after the buttons are in the list, as its size hint comes from them.
    m_platformScroll->setFixedHeight(std::min(m_platformList->sizeHint().height() + frame, PlatformListMostHeight));
}

// With a list 240 high the editor asks for at least 66 + 240 + 10 = 316: a hint of 200 becomes
// 316, one of 400 stays. isHidden tells whether the list itself was hidden, so the answer also
// holds before the editor is on screen, when isVisible would be false.
QSize OriginalSourceEditor::withRoomForResults(QSize size) const
{
    // The list is the editor's child and is cut off at its edge: while the list is open the editor
    // asks to be tall enough to hold it, whatever rows its category has.
    if (!m_results->isHidden())
        size.setHeight(std::max(size.height(), ResultListOffset.y() + m_results->height() + ResultListShadow));
    return size;
}

QSize OriginalSourceEditor::sizeHint() const
{
    return withRoomForResults(QWidget::sizeHint());
}

// Raised like sizeHint, because a host that grants only the minimum would otherwise cut off the
// open list.
QSize OriginalSourceEditor::minimumSizeHint() const
{
    return withRoomForResults(QWidget::minimumSizeHint());
}

// Reads the button's state from the presenter again each time the editor comes on screen.
void OriginalSourceEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showSearchButton();
}

// The button gets a Show event when it is made visible in a shown editor and also when the editor
// around it appears, so the presenter hears of both. The event is only watched and still reaches
// the button.
bool OriginalSourceEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::Show)
        m_presenter->searchButtonShown();
    return QWidget::eventFilter(watched, event);
}
