/*
 * Shows the state of a MusicTagSheetPresenter as a dialog and passes the user's input back to it.
 * Edits and clicks go to the presenter's setters and actions; the presenter answers with
 * changed(), and refresh() then redraws the whole sheet from its getters. The widgets hold no
 * state of their own apart from the list of recordings, where rebuildResults() remembers what is
 * shown so that buttons are replaced only when the recordings differ. The tags are filled in when
 * the sheet is shown, not when it is built.
 */
#include "ui/history/MusicTagSheet.h"

#include "ui/widgets/MainStyle.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// Used for failed searches and failed writes; as a style sheet colour it reads #ff3b30.
const QColor failureRed(255, 59, 48);

// The parent owns the returned field. An empty placeholder simply shows no hint, as for the four
// tag fields.
QLineEdit *field(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setFont(MainStyle::font(12));
    return edit;
}

// A recording of the list: its title over its artist, album and year, on a faint plate.
QPushButton *resultButton(const MusicTagSheetPresenter::TrackResult &track, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 8px; border-radius: 4px;"
                                         " background: rgba(128,128,128,0.10); }"
                                         "QPushButton:hover { background: rgba(128,128,128,0.20); }"));
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(1);
    auto *title = MainStyle::label(track.title, 12, Tone::Primary, QFont::Medium, button);
    auto *subtitle = MainStyle::label(MusicTagSheetPresenter::subtitle(track), 10, Tone::Secondary, QFont::Normal, button);
    for (QLabel *label : {title, subtitle}) {
        // The labels cover the button, so they let mouse events through; otherwise they would take
        // the clicks and the hover meant for it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    // A push button sizes itself from its own text and icon, which are empty here, and not from a
    // layout placed inside it. Without this minimum the two lines of text could be cut off.
    button->setMinimumHeight(layout->sizeHint().height());
    return button;
}

} // namespace

// Builds the widgets, connects them to the presenter and draws once. The presenter is created
// first and is a child of the sheet, so both go together. m_resultLayout is built on m_resultList,
// so the header has to keep declaring the list before its layout.
MusicTagSheet::MusicTagSheet(const HistoryEntry &entry, const std::optional<QString> &locatedFile,
                             const QString &libraryFolder, const LoggedNames &loggedNames, DownloadLog &log,
                             QWidget *parent)
    : QDialog(parent)
    , m_presenter(new MusicTagSheetPresenter(entry, locatedFile, libraryFolder, loggedNames, log, this))
    , m_search(field(QStringLiteral("search MusicBrainz..."), this))
    , m_searchButton(new QPushButton(QStringLiteral("search"), this))
    , m_searchMessage(MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, this))
    , m_resultList(new QWidget(this))
    , m_resultLayout(new QVBoxLayout(m_resultList))
    , m_title(field(QString(), this))
    , m_artist(field(QString(), this))
    , m_album(field(QString(), this))
    , m_year(field(QString(), this))
    , m_status(MainStyle::label(QString(), 11, Tone::Primary, QFont::Normal, this))
    , m_write(MainStyle::prominentButton(QStringLiteral("write tags"), this))
{
    setWindowTitle(QStringLiteral("edit music tags"));
    setFixedWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(MainStyle::label(QStringLiteral("edit music tags"), 15, Tone::Primary, QFont::DemiBold, this));
    header->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("done"), this);
    header->addWidget(done);
    layout->addLayout(header);

    auto *name = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, this);
    // The font must be set before the text is shortened, because the next line measures with the
    // label's current font.
    name->setFont(MainStyle::monoFont(11));
    // The available width is the sheet's 440 less the 24 pixel margin on either side, so 392.
    // Cutting in the middle keeps the start of the name and its extension readable; the tool tip
    // has the whole name.
    name->setText(QFontMetrics(name->font()).elidedText(entry.filename, Qt::ElideMiddle, 440 - 48));
    name->setToolTip(MainStyle::plainToolTip(entry.filename));
    layout->addWidget(name);
    layout->addWidget(MainStyle::divider(this));

    auto *search = new QVBoxLayout;
    search->setSpacing(6);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    searchRow->addWidget(m_search, 1);
    m_searchButton->setFont(MainStyle::font(11));
    searchRow->addWidget(m_searchButton);
    search->addLayout(searchRow);
    search->addWidget(m_searchMessage);
    m_resultLayout->setContentsMargins(0, 0, 0, 0);
    m_resultLayout->setSpacing(2);
    search->addWidget(m_resultList);
    layout->addLayout(search);
    layout->addWidget(MainStyle::divider(this));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // The order here is the order of the rows, top to bottom; each caption stays paired with its
    // field.
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"title", m_title}, {"artist", m_artist}, {"album", m_album}, {"year", m_year}};
    int row = 0;
    for (const auto &[text, edit] : rows) {
        auto *label = MainStyle::label(QLatin1String(text), 11, Tone::Secondary, QFont::Normal, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    layout->addLayout(grid);
    layout->addWidget(m_status);
    auto *writeRow = new QHBoxLayout;
    writeRow->addStretch(1);
    m_write->setFont(MainStyle::font(12));
    writeRow->addWidget(m_write);
    layout->addLayout(writeRow);

    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // textEdited fires for the user's typing only, not for setText(), so the texts that refresh()
    // puts into the fields do not come back to the presenter as edits.
    connect(m_search, &QLineEdit::textEdited, m_presenter, &MusicTagSheetPresenter::setSearchText);
    connect(m_search, &QLineEdit::returnPressed, m_presenter, &MusicTagSheetPresenter::runSearch);
    connect(m_searchButton, &QPushButton::clicked, m_presenter, &MusicTagSheetPresenter::runSearch);
    connect(m_title, &QLineEdit::textEdited, m_presenter, &MusicTagSheetPresenter::setTitle);
    connect(m_artist, &QLineEdit::textEdited, m_presenter, &MusicTagSheetPresenter::setArtist);
    connect(m_album, &QLineEdit::textEdited, m_presenter, &MusicTagSheetPresenter::setAlbum);
    connect(m_year, &QLineEdit::textEdited, m_presenter, &MusicTagSheetPresenter::setYear);
    connect(m_write, &QPushButton::clicked, m_presenter, &MusicTagSheetPresenter::writeTags);
    connect(m_presenter, &MusicTagSheetPresenter::changed, this, &MusicTagSheet::refresh);
    // Brings the buttons and messages into their starting state: with all texts still empty, both
    // search and write are disabled and the message lines are hidden.
    refresh();
}

void MusicTagSheet::showEvent(QShowEvent *event)
{
    // appear() emits changed(), which runs refresh() at once, so the fields are filled before the
    // base class handles the event.
    m_presenter->appear();
    QDialog::showEvent(event);
}

void MusicTagSheet::refresh()
{
    // Each keystroke travels through the presenter and returns here with the text the field
    // already has. Setting it again would move the cursor to the end, so a field is touched only
    // when its text differs.
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    show(m_search, m_presenter->searchText());
    show(m_title, m_presenter->title());
    show(m_artist, m_presenter->artist());
    show(m_album, m_presenter->album());
    show(m_year, m_presenter->year());
    m_searchButton->setEnabled(m_presenter->canSearch());
    m_write->setEnabled(m_presenter->canWrite());
    m_write->setText(m_presenter->isWriting() ? QStringLiteral("writing...") : QStringLiteral("write tags"));

    // Under the search row exactly one of: the running search, its message, the list.
    const bool searching = m_presenter->isSearching();
    const QString error = m_presenter->searchError();
    // A running search takes precedence over an error text, and the red below is for errors only.
    m_searchMessage->setText(searching ? QStringLiteral("searching...") : error);
    m_searchMessage->setVisible(searching || !error.isEmpty());
    m_searchMessage->setStyleSheet(!searching && !error.isEmpty()
                                       ? QStringLiteral("color: %1;").arg(failureRed.name())
                                       : QString());
    // Must come before the next line, which reads m_resultButtons to decide whether the list is
    // visible.
    rebuildResults();
    m_resultList->setVisible(!searching && error.isEmpty() && !m_resultButtons.isEmpty());

    const QString status = m_presenter->writeStatus();
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    // The presenter's other status texts, such as "write failed" or "file not found", do not
    // contain this word, so they come out red. A change to the wording there has to keep this test
    // true.
    const bool done = status.contains(QLatin1String("done"));
    m_status->setStyleSheet(QStringLiteral("color: %1;")
                                .arg(done ? MainStyle::color(this, Tone::Green).name() : failureRed.name()));
    // The sheet grows and shrinks with the list and the messages, at its fixed width.
    adjustSize();
}

// Runs on each refresh(), so also for a keystroke in a tag field. The buttons are kept when the
// listed ids are the same in the same order, and otherwise all of them are rebuilt.
void MusicTagSheet::rebuildResults()
{
    const QList<MusicTagSheetPresenter::TrackResult> listed = m_presenter->listedTracks();
    const auto sameIds = [&listed, this] {
        // Comparing the sizes first keeps the index valid for both lists in the loop below.
        if (listed.size() != m_shownResults.size())
            return false;
        for (qsizetype n = 0; n < listed.size(); ++n) {
            if (listed.at(n).id != m_shownResults.at(n).id)
                return false;
        }
        return true;
    };
    if (sameIds())
        return;
    // A click on one of these buttons gets here while it is still being handled: pick() empties
    // the results and emits changed(), which leads to this loop. Deleting at once would destroy
    // the button inside its own click, so deletion waits for the event loop.
    for (QPushButton *button : std::as_const(m_resultButtons))
        button->deleteLater();
    m_resultButtons.clear();
    m_shownResults = listed;
    for (qsizetype n = 0; n < listed.size(); ++n) {
        QPushButton *button = resultButton(listed.at(n), m_resultList);
        m_resultLayout->addWidget(button);
        m_resultButtons.append(button);
        // The listed tracks are the first ones of the presenter's results in the same order, so
        // the position in the list is the index that pick() expects.
        connect(button, &QPushButton::clicked, m_presenter, [this, n] { m_presenter->pick(int(n)); });
    }
}
