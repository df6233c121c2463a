/*
 * Offers ways to trace a file's source from its name, as five alternate pages stacked in one
 * column. The constructor builds all the pages once and then calls refresh(), which reads the
 * presenter's state, fills in the texts that vary and has showPage() reveal the one page that
 * fits. Button clicks go straight to the presenter's slots and change nothing here, so a new state
 * appears only when refresh() is called again.
 */
#include "ui/adoption/FilenameHintView.h"

#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;
using Kind = ExternalFileAdoption::FilenameAnalysis::Kind;
using State = ExternalFileAdoptionPresenter::State;

namespace {

const QString unknownText = QStringLiteral("paste the URL above if you have it, or tag the original source below");
const QString garbageText = QStringLiteral("can't determine source from this filename. paste the URL if you have "
                                           "it, or tag the original source below");

// Clears the layout's margins, so a page that wants its own must set them after this call, as
// buildSearchable() and buildNothing() do. The new widget takes ownership of the layout.
QWidget *box(QWidget *parent, QBoxLayout *layout)
{
    auto *widget = new QWidget(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

// The widget owns the effect and can hold just one, so a second call replaces the first opacity
// instead of adding to it.
void fade(QWidget *widget, qreal opacity)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

QPushButton *smallButton(const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(QIcon::fromTheme(icon), text, parent);
    button->setFont(MainStyle::font(10));
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // text field could then click it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The presenter is dereferenced by refresh() and used as the receiver of every connection, so it
// must not be null and must stay alive for as long as refresh() may be called.
FilenameHintView::FilenameHintView(ExternalFileAdoptionPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_pages(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("filenameHint"));
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(0);
    m_pages->addWidget(buildChecking());
    m_pages->addWidget(buildSearchLink());
    m_pages->addWidget(buildMatch());
    m_pages->addWidget(buildSearchable());
    m_pages->addWidget(buildNothing());
    // Has to come after the five builders: showPage() calls through all five page pointers, which
    // are null until then.
    refresh();
}

QWidget *FilenameHintView::buildChecking()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_checking = box(this, row);
    m_checking->setObjectName(QStringLiteral("checkingYouTube"));
    auto *spinner = new QProgressBar(m_checking);
    // A range of 0 to 0 turns the bar into a busy indicator; the state tells only whether a check
    // is running, not how far it has got.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(10, 10);
    row->addWidget(spinner);
    row->addWidget(MainStyle::label(QStringLiteral("checking YouTube..."), 10, Tone::Secondary, QFont::Normal, m_checking));
    row->addStretch();
    return m_checking;
}

QWidget *FilenameHintView::buildSearchLink()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_searchLink = box(this, row);
    m_searchLink->setObjectName(QStringLiteral("searchLink"));
    row->addWidget(MainStyle::label(QStringLiteral("try searching:"), 10, Tone::Tertiary, QFont::Normal, m_searchLink));
    QPushButton *search = MainStyle::plainButton(QStringLiteral("search Google"), 10, Tone::Secondary, QFont::Normal,
                                                 m_searchLink);
    search->setObjectName(QStringLiteral("searchGoogle"));
    connect(search, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::searchForFilenameWords);
    row->addWidget(search);
    row->addStretch();
    return m_searchLink;
}

QWidget *FilenameHintView::buildMatch()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    m_match = box(this, column);
    m_match->setObjectName(QStringLiteral("youtubeMatch"));
    column->addWidget(
        MainStyle::label(QStringLiteral("possible YouTube match found:"), 10, Tone::Secondary, QFont::Normal, m_match));
    m_matchTitle = MainStyle::label(QString(), 10, Tone::Primary, QFont::Medium, m_match);
    m_matchTitle->setObjectName(QStringLiteral("matchTitle"));
    // Wrapping lets a long title use its second line. The height limit below is worked out once
    // from the label's current font: a line spacing of 14 pixels gives 28. A later font change
    // would need it computed again.
    m_matchTitle->setWordWrap(true);
    // At most two lines on screen; the whole title stays in the state.
    m_matchTitle->setMaximumHeight(m_matchTitle->fontMetrics().lineSpacing() * 2);
    column->addWidget(m_matchTitle);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton *preview = smallButton(QStringLiteral("preview"), QStringLiteral("view-preview"), m_match);
    preview->setObjectName(QStringLiteral("preview"));
    connect(preview, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::previewMatch);
    QPushButton *use = MainStyle::prominentButton(QStringLiteral("use this"), m_match);
    use->setObjectName(QStringLiteral("useThis"));
    use->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
    use->setFont(MainStyle::font(10));
    use->setAutoDefault(false);
    connect(use, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::useMatch);
    buttons->addWidget(preview);
    buttons->addWidget(use);
    buttons->addStretch();
    column->addLayout(buttons);
    return m_match;
}

QWidget *FilenameHintView::buildSearchable()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    m_searchable = box(this, column);
    // Set after box(), which would otherwise reset the bottom gap to 0.
    m_searchable->layout()->setContentsMargins(0, 0, 0, 12);
    m_searchHint = MainStyle::label(QStringLiteral("don't know the URL? try searching for it:"), 12, Tone::Secondary,
                                    QFont::Normal, m_searchable);
    m_searchHint->setObjectName(QStringLiteral("searchHint"));
    column->addWidget(m_searchHint);
    m_search = smallButton(QString(), QStringLiteral("edit-find"), m_searchable);
    m_search->setObjectName(QStringLiteral("searchQuery"));
    // Replaces the size 10 font from smallButton(). refresh() measures the query with this
    // button's font, so the elision follows the size set here.
    m_search->setFont(MainStyle::font(12));
    MainStyle::setTone(m_search, Tone::Secondary);
    connect(m_search, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::searchForQuery);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    column->addLayout(searchRow);

    auto *reminder = new QVBoxLayout;
    reminder->setSpacing(5);
    // The clipboard hint is created inside this box, so hiding the box hides the hint too,
    // whatever the hint's own visibility.
    m_pasteReminder = box(m_searchable, reminder);
    m_pasteReminder->setObjectName(QStringLiteral("pasteReminder"));
    QLabel *paste = MainStyle::label(QStringLiteral("find the source? paste the URL above"), 13, Tone::Primary,
                                     QFont::Medium, m_pasteReminder);
    fade(paste, 0.6);
    reminder->addWidget(paste);
    m_clipboardHint = MainStyle::label(QString(), 13, Tone::Orange, QFont::DemiBold, m_pasteReminder);
    m_clipboardHint->setObjectName(QStringLiteral("clipboardHint"));
    m_clipboardHint->setWordWrap(true);
    reminder->addWidget(m_clipboardHint);
    column->addWidget(m_pasteReminder);
    return m_searchable;
}

QWidget *FilenameHintView::buildNothing()
{
    auto *column = new QVBoxLayout;
    m_nothing = box(this, column);
    m_nothing->layout()->setContentsMargins(0, 0, 0, 8);
    // Left empty here because two kinds of name share this page; refresh() picks the wording.
    m_nothingText = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, m_nothing);
    m_nothingText->setObjectName(QStringLiteral("nothingHint"));
    m_nothingText->setWordWrap(true);
    fade(m_nothingText, 0.7);
    column->addWidget(m_nothingText);
    return m_nothing;
}

// Passing a pointer that is none of the five would hide them all. A new page must be added to this
// list as well as to the layout, or it would stay visible beside the others.
void FilenameHintView::showPage(QWidget *page)
{
    for (QWidget *each : {m_checking, m_searchLink, m_match, m_searchable, m_nothing})
        each->setVisible(each == page);
}

// Keeps nothing between calls, so it may be called after any state change and as often as needed.
void FilenameHintView::refresh()
{
    const State &s = m_presenter->state();
    switch (s.filenameAnalysis.kind) {
    case Kind::YoutubeIdFound:
        // A running check comes first, so a title still in the state is not shown until the check
        // ends. With no check running, an empty title leads to the plain search link.
        if (s.isCheckingYouTube) {
            showPage(m_checking);
        } else if (s.youtubeMatchTitle.isEmpty()) {
            showPage(m_searchLink);
        } else {
            m_matchTitle->setText(s.youtubeMatchTitle);
            showPage(m_match);
        }
        break;
    case Kind::Searchable: {
        // With showSearchHint set, the hint shows before a search and the paste reminder after it,
        // never both. With it unset neither shows, and the search button stands alone.
        m_searchHint->setVisible(s.showSearchHint && !s.hasSearched);
        const QString label = QStringLiteral("search Google for \"") + s.filenameAnalysis.text + QLatin1Char('"');
        // Cuts the label to 360 pixels with an ellipsis at the end, so a long name cannot widen
        // the sheet; the tooltip keeps the whole label. The text "harbour dawn" gives: search
        // Google for "harbour dawn".
        m_search->setText(m_search->fontMetrics().elidedText(label, Qt::ElideRight, 360));
        m_search->setToolTip(MainStyle::plainToolTip(label));
        m_pasteReminder->setVisible(s.showSearchHint && s.hasSearched);
        m_clipboardHint->setText(s.clipboardHint);
        // An empty hint is hidden so that it takes no line or spacing under the reminder.
        m_clipboardHint->setVisible(!s.clipboardHint.isEmpty());
        showPage(m_searchable);
        break;
    }
    case Kind::Unknown:
    case Kind::Garbage:
        m_nothingText->setText(s.filenameAnalysis.kind == Kind::Unknown ? unknownText : garbageText);
        showPage(m_nothing);
        break;
    }
}
