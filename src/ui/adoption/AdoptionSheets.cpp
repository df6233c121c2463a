/*
 * Builds the sheet's widgets once, in the constructor, and from then on mirrors the presenter's
 * state into them. Input goes from a widget into the presenter, through update() or one of its
 * actions; the presenter's changed signal brings refresh(), which rewrites the widgets from the
 * state. The four build functions must have run before the first refresh(), which dereferences
 * what they create. Height is a separate loop: layout requests from the scrolled content queue
 * fitHeight(). Closing goes by way of the presenter too, whose dismissed signal accepts the
 * dialog.
 */
#include "ui/adoption/AdoptionSheets.h"

#include "core/base/Defaults.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/adoption/ExternalFileAdoptionSteps.h"
#include "ui/adoption/FilenameHintView.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/MiddleElidedLabel.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/OriginalSourceEditor.h"
#include "ui/widgets/OriginalSourceEditorPresenter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using MainStyle::Tone;
using State = ExternalFileAdoptionPresenter::State;

namespace {

constexpr int SideMargin = 16;
// The room for the file name is derived from this width, so the name's line breaks follow when it
// changes.
constexpr int SheetWidth = 440;

// Holds the prepared answer to the next consent question. The slot is one per process, shared by
// all sheets, so whichever sheet asks first takes the answer; an empty optional means the user is
// asked.
std::optional<QString> &nextConsentAnswer()
{
    static std::optional<QString> answer;
    return answer;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Gives a section the sheet's side margins but none above or below: the vertical gaps between
// sections come from the spacing of the layout they are put in.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(SideMargin, 0, SideMargin, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The presenter is created in the initialiser list because the section builders connect to it and
// read its defaults and draft. onDismiss is moved into it, so the sheet keeps no callback of its
// own. The body has to keep its order: build the sections, connect to what they made, then
// refresh().
ExternalFileAdoptionView::ExternalFileAdoptionView(const QString &filename, const QString &filePath,
                                                   const QString &initialURL, std::function<void()> onDismiss,
                                                   Library &library, Defaults &settings, QWidget *parent)
    : QDialog(parent)
    , m_presenter(new ExternalFileAdoptionPresenter(filename, filePath, initialURL, std::move(onDismiss), library, settings,
                                                this))
{
    m_presenter->setHooks(ExternalFileAdoptionSteps::hooks());
    setWindowTitle(QStringLiteral("adopt external file"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(SheetWidth);
    // fitHeight() clamps to this pair of limits, so changing them here changes the fitting as
    // well.
    setMinimumHeight(480);
    setMaximumHeight(700);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    // The content takes the viewport's width instead of its own preferred one. With the horizontal
    // bar switched off, nothing could scroll sideways to reach a part that was wider.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_content = content;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 16, 0, 8);
    body->setSpacing(12);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(SideMargin, 0, SideMargin, 0);
    header->setSpacing(4);
    QLabel *title = MainStyle::label(QStringLiteral("adopt external file"), 14, Tone::Primary, QFont::DemiBold, content);
    title->setAlignment(Qt::AlignCenter);
    // Two lines at most, broken inside a name without blanks too, so that no name can widen the
    // sheet past its header and buttons; the whole name is the tip. The sheet's width is fixed,
    // and the room left beside a vertical scroll bar does for either case.
    const QFont nameFont = MainStyle::monoFont(11);
    // With a scroll bar extent of 16, for example, this is 440 - 32 - 16 = 392 pixels. The extent
    // is taken off whether or not the bar shows, so the name's line breaks stay put when it comes
    // or goes.
    const int nameWidth = SheetWidth - 2 * SideMargin - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QLabel *name = MainStyle::label(MainStyle::wrappedLines(filename, nameFont, nameWidth, 2), 11, Tone::Secondary,
                                    QFont::Normal, content);
    name->setObjectName(QStringLiteral("filename"));
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    name->setToolTip(MainStyle::plainToolTip(filename));
    header->addWidget(title);
    header->addWidget(name);
    body->addLayout(header);
    body->addWidget(divider(content));
    body->addWidget(buildSourceSection());
    m_secondDivider = divider(content);
    // Unlike the divider under the header, which runs from edge to edge, this one is inset by the
    // side margins, hence the row of its own around it.
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(SideMargin, 0, SideMargin, 0);
    dividerRow->addWidget(m_secondDivider);
    body->addLayout(dividerRow);
    body->addWidget(buildLabelSection());
    body->addWidget(buildOriginalSourceSection());
    // Takes up the spare height when the content is shorter than the sheet's minimum, so the
    // sections stay together at the top.
    body->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addWidget(divider(this));
    outer->addWidget(buildBottomBar());

    connect(m_presenter, &ExternalFileAdoptionPresenter::changed, this, &ExternalFileAdoptionView::refresh);
    // Uses accept() because reject() is overridden to call the presenter's cancel(), which would
    // lead back into the presenter instead of closing. A sheet that is not on screen has nothing
    // to close and is left as it is.
    connect(m_presenter, &ExternalFileAdoptionPresenter::dismissed, this, [this] {
        if (isVisible())
            accept();
    });
    // An edit in the editor goes into the state's draft. When refresh() follows, it hands that
    // same draft back through updateDraft(), not setDraft(), as the editor is open at that point.
    connect(m_editor, &OriginalSourceEditor::draftEdited, m_presenter, [this](const OriginalSourceDraft &draft) {
        m_presenter->update([&draft](State &s) { s.draft = draft; });
    });
    // The clipboard is looked at when the application becomes active, the moment a user returns
    // from copying an address elsewhere. Passing this as the context ends the connection with the
    // sheet.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        // The clipboard may give no data object at all, or one without text, such as an image;
        // both reach the presenter as an empty optional, which differs from a present but empty
        // string.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        m_presenter->checkClipboard(data && data->hasText() ? std::optional<QString>(data->text()) : std::nullopt);
    });
    // Rows shown or hidden in the editor change the height the sheet would like.
    connect(m_editor->presenter(), &OriginalSourceEditorPresenter::layoutChanged, this, &ExternalFileAdoptionView::fitHeight,
            Qt::QueuedConnection);
    // So does every other part that comes or goes (the rename block, the editor's result list, a
    // message): each asks its layout again, and that request reaches the content.
    m_content->installEventFilter(this);
    // Fills the widgets from the initial state, since no changed signal has been received yet. It
    // has to stay after the builders and after m_content is set.
    refresh();
}

// Turns a burst of layout requests into one height pass: the first sets m_fitQueued and queues the
// call, and later ones are skipped until it has run. The event itself is passed on, so the
// content's layout still handles it.
bool ExternalFileAdoptionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_fitQueued) {
        m_fitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the pass, not after, so that a layout request posted because of
                // this very resize can queue another one.
                m_fitQueued = false;
                fitHeight();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void ExternalFileAdoptionView::fitHeight()
{
    // As tall as the content asks, between the sheet's least and greatest height; beyond that the
    // content scrolls.
    // Parts shown or hidden since the last pass count at once; the file name and the messages
    // wrap, so the height is asked for the sheet's own width.
    // Activated rather than invalidated: an invalidated layout asks again, and would call this
    // pass once more.
    m_content->layout()->activate();
    // With wrapped labels the height depends on the width, so sizeHint() alone could be off; it
    // serves when no part of the content trades height for width.
    const int content = m_content->hasHeightForWidth() ? m_content->heightForWidth(width())
                                                       : m_content->sizeHint().height();
    // Everything but the scrolled content (the divider and the bottom bar) keeps its height.
    const int wanted = content + height() - m_content->parentWidget()->height();
    // The scroll area's viewport is the content's parent. With a sheet 600 high and a viewport of
    // 540, 60 pixels belong to the divider and the bar: content of 500 wants 560 and gets it,
    // content of 700 wants 760 and is held at 700, content of 300 wants 360 and is raised to 480.
    resize(width(), std::clamp(wanted, minimumHeight(), maximumHeight()));
    // Grown downwards: it moves up where its foot would leave the screen.
    if (isVisible())
        ScreenFit::keepOnScreen(this);
}

// Lays out the address row and below it the messages, the hint, and the rename block. They are all
// created here whatever the state, and refresh() shows or hides them, so no handler has to build
// or delete them later.
QWidget *ExternalFileAdoptionView::buildSourceSection()
{
    auto *section = new QWidget(this);
    QVBoxLayout *layout = column(section, 8);
    m_sourceLabel = MainStyle::label(QString(), 12, Tone::Secondary, QFont::Normal, section);
    layout->addWidget(m_sourceLabel);

    auto *row = new QHBoxLayout;
    m_sourceURL = new QLineEdit(section);
    m_sourceURL->setObjectName(QStringLiteral("sourceURL"));
    m_sourceURL->setFont(MainStyle::font(13));
    m_sourceURL->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
    // textEdited fires for typing but not for setText(), so the text that refresh() writes into
    // the field does not come back as a user edit.
    connect(m_sourceURL, &QLineEdit::textEdited, m_presenter,
            [this](const QString &text) { m_presenter->update([&text](State &s) { s.sourceURL = text; }); });
    m_fetch = new QPushButton(QStringLiteral("fetch"), section);
    connect(m_fetch, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::fetch);
    row->addWidget(m_sourceURL, 1);
    row->addWidget(m_fetch);
    layout->addLayout(row);

    m_fetchError = MainStyle::label(QString(), 10, Tone::Orange, QFont::Normal, section);
    m_fetchError->setWordWrap(true);
    layout->addWidget(m_fetchError);
    m_hint = new FilenameHintView(m_presenter, section);
    m_hint->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_hint);

    m_checking = MainStyle::label(QStringLiteral("checking file..."), 10, Tone::Secondary, QFont::Normal, section);
    layout->addWidget(m_checking);
    m_fetchSuccess = MainStyle::label(QString(), 10, Tone::Green, QFont::Normal, section);
    m_fetchSuccess->setWordWrap(true);
    layout->addWidget(m_fetchSuccess);

    // The checkbox, the new name and the warning share one container, so a single setVisible() in
    // refresh() brings or removes the block.
    m_rename = new QWidget(section);
    auto *rename = new QVBoxLayout(m_rename);
    rename->setContentsMargins(0, 0, 0, 0);
    rename->setSpacing(4);
    m_applyRename = new QCheckBox(QStringLiteral("rename on save"), m_rename);
    m_applyRename->setFont(MainStyle::font(10));
    // toggled also fires when refresh() calls setChecked() with a differing value. That call then
    // writes back the value the state already holds.
    connect(m_applyRename, &QCheckBox::toggled, m_presenter,
            [this](bool on) { m_presenter->update([on](State &s) { s.applySuggestedRename = on; }); });
    // One line, shortened in the middle so that the new name's extension stays in sight.
    m_suggestedRename = new MiddleElidedLabel(QString(), m_rename);
    m_suggestedRename->setObjectName(QStringLiteral("suggestedRename"));
    m_suggestedRename->setFont(MainStyle::monoFont(10));
    MainStyle::setTone(m_suggestedRename, Tone::Secondary);
    m_renameWarning = MainStyle::label(QString(), 10, Tone::Orange, QFont::Normal, m_rename);
    rename->addWidget(m_applyRename);
    rename->addWidget(m_suggestedRename);
    rename->addWidget(m_renameWarning);
    layout->addWidget(m_rename);
    return section;
}

// The suggestion container starts out empty; refreshSuggestions() fills m_suggestionRows. It has
// the same greatest width as the field, 240, so the list lines up under it.
QWidget *ExternalFileAdoptionView::buildLabelSection()
{
    auto *section = new QWidget(this);
    QVBoxLayout *layout = column(section, 4);
    layout->addWidget(MainStyle::label(QStringLiteral("project-label"), 11, Tone::Secondary, QFont::Medium, section));
    m_label = new QLineEdit(section);
    m_label->setObjectName(QStringLiteral("projectLabel"));
    m_label->setPlaceholderText(QStringLiteral("e.g. 2026-houston-protests"));
    m_label->setFont(MainStyle::monoFont(13));
    m_label->setMaximumWidth(240);
    connect(m_label, &QLineEdit::textEdited, m_presenter,
            [this](const QString &text) { m_presenter->update([&text](State &s) { s.tagText = text; }); });
    layout->addWidget(m_label);
    m_suggestions = new QWidget(section);
    m_suggestions->setMaximumWidth(240);
    m_suggestionRows = new QVBoxLayout(m_suggestions);
    m_suggestionRows->setContentsMargins(0, 0, 0, 0);
    m_suggestionRows->setSpacing(0);
    layout->addWidget(m_suggestions);
    return section;
}

// The editor is created here even though its section may start closed, because the constructor
// connects to it and to its presenter straight after building.
QWidget *ExternalFileAdoptionView::buildOriginalSourceSection()
{
    auto *section = new QWidget(this);
    QVBoxLayout *layout = column(section, 6);
    m_originalToggle = MainStyle::plainButton(QString(), 11, Tone::Secondary, QFont::Medium, section);
    m_originalToggle->setObjectName(QStringLiteral("originalSourceToggle"));
    connect(m_originalToggle, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::toggleOriginalSource);
    auto *toggleRow = new QHBoxLayout;
    toggleRow->addWidget(m_originalToggle);
    toggleRow->addStretch();
    layout->addLayout(toggleRow);
    m_editor = new OriginalSourceEditor(m_presenter->defaults(), section);
    // Seeds the editor from the state, so the draft is there before the section is first opened.
    m_editor->setDraft(m_presenter->state().draft);
    layout->addWidget(m_editor);
    m_reutersNote = MainStyle::label(QStringLiteral("note: for Reuters, the 'year' may be the wire ingest date, not "
                                                    "the content date. you may want to verify accuracy."),
                                     10, Tone::Secondary, QFont::Normal, section);
    m_reutersNote->setWordWrap(true);
    m_reutersNote->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_reutersNote);
    return section;
}

// The bar sits outside the scroll area, so its buttons stay in reach however long the content
// grows. Save, confirmation and error share the right-hand end, and refresh() decides which of
// them is seen.
QWidget *ExternalFileAdoptionView::buildBottomBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(SideMargin, 10, SideMargin, 10);
    m_cancel = new QPushButton(QStringLiteral("cancel"), bar);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // press cancel.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::cancel);
    m_save = MainStyle::prominentButton(QStringLiteral("save"), bar);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, m_presenter, &ExternalFileAdoptionPresenter::save);
    m_confirmation = MainStyle::label(QString(), 12, Tone::Green, QFont::Medium, bar);
    m_confirmation->setObjectName(QStringLiteral("confirmation"));
    m_saveError = MainStyle::label(QString(), 11, Tone::Orange, QFont::Normal, bar);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    row->addWidget(m_cancel);
    row->addStretch();
    row->addWidget(m_save);
    row->addWidget(m_confirmation);
    row->addWidget(m_saveError, 1);
    return bar;
}

// Does not call QDialog::reject(), so the sheet stays open until the presenter emits dismissed.
// That way Escape, the close button and cancel run through the same presenter code.
void ExternalFileAdoptionView::reject()
{
    m_presenter->cancel();
}

// The set-up runs on the first show alone; hiding and showing the sheet again must not report a
// second appearance. The height is fitted to the content first and to the screen second, so that
// the screen's limit has the last word, and the presenter is told once the sheet has its size.
void ExternalFileAdoptionView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    fitHeight();
    // No taller than the screen: the content scrolls in what it has.
    ScreenFit::fitSheet(this);
    m_presenter->appeared();
}

// Rewrites the widgets from the state and may be called at any time after construction. It runs in
// response to the user's own typing too, so what it writes must not disturb a field being edited.
void ExternalFileAdoptionView::refresh()
{
    const State &s = m_presenter->state();
    m_sourceLabel->setText(m_presenter->sourceURLLabel());
    // setText() moves the cursor to the end, even for equal text. Without the comparison, typing
    // in the middle of an address would throw the cursor to the end after a keystroke; the label
    // field below is guarded for the same reason.
    if (m_sourceURL->text() != s.sourceURL)
        m_sourceURL->setText(s.sourceURL);
    m_sourceURL->setStyleSheet(s.urlFieldGlow ? QStringLiteral("QLineEdit { border: 2px solid rgba(255, 149, 0, 0.9); "
                                                               "border-radius: 6px; }")
                                              : QString());
    m_fetch->setText(s.isFetching ? QStringLiteral("...") : QStringLiteral("fetch"));
    m_fetch->setEnabled(m_presenter->canFetch());
    m_fetchError->setText(s.fetchError);
    m_fetchError->setVisible(!s.fetchError.isEmpty());
    m_hint->refresh();
    m_hint->setVisible(m_presenter->showsUnidentifiedParts());
    m_checking->setVisible(s.isCheckingTag);
    m_fetchSuccess->setText(s.fetchSuccess);
    m_fetchSuccess->setVisible(!s.fetchSuccess.isEmpty());
    m_rename->setVisible(m_presenter->showsRename());
    m_applyRename->setChecked(s.applySuggestedRename);
    m_suggestedRename->setFullText(s.suggestedRename);
    m_renameWarning->setText(s.renameWarning);
    m_renameWarning->setVisible(!s.renameWarning.isEmpty());
    m_secondDivider->setVisible(m_presenter->showsUnidentifiedParts());

    if (m_label->text() != s.tagText)
        m_label->setText(s.tagText);
    refreshSuggestions();

    m_originalToggle->setText(s.showOriginalSource ? QStringLiteral("\u25BE original source")
                                                   : QStringLiteral("\u25B8 original source"));
    // Opening the section shows the draft afresh; while it is open, the sheet's changes to the
    // draft are changes made under the editor's eyes.
    if (s.showOriginalSource && m_editor->isHidden())
        m_editor->setDraft(s.draft);
    else if (s.showOriginalSource)
        m_editor->updateDraft(s.draft);
    // Has to come after the choice above, which asks isHidden() about the time before this call.
    // Shown first, a newly opened editor would be treated as already open and get updateDraft()
    // instead of setDraft().
    m_editor->setVisible(s.showOriginalSource);
    // Acts on a change of the section, not on each refresh. The fit is queued so that it measures
    // after the rest of this function has set its texts and visibilities.
    if (m_editorShown != s.showOriginalSource) {
        m_editorShown = s.showOriginalSource;
        QMetaObject::invokeMethod(this, &ExternalFileAdoptionView::fitHeight, Qt::QueuedConnection);
    }
    m_reutersNote->setVisible(s.showOriginalSource && s.isReutersFile);

    // tagSuccess swaps the bar's right-hand end: before it the save button shows, after it either
    // the confirmation or the error, depending on whether saveError is empty.
    m_save->setVisible(!s.tagSuccess);
    m_save->setText(s.isTagging ? QStringLiteral("tagging file...") : QStringLiteral("save"));
    m_save->setEnabled(m_presenter->canSave() && !s.isTagging);
    m_confirmation->setText(QStringLiteral("\u2714 ") + m_presenter->tagConfirmationText());
    // A record or row that did not reach the disk is never shown as saved.
    m_confirmation->setVisible(s.tagSuccess && s.saveError.isEmpty());
    m_saveError->setText(s.saveError);
    m_saveError->setVisible(s.tagSuccess && !s.saveError.isEmpty());

    // The state can keep asking for consent through several refreshes while the box is open;
    // m_consentShown keeps a second box from being stacked on the first.
    if (s.showYouTubeLookupConsent && !m_consentShown)
        askConsent();
}

void ExternalFileAdoptionView::refreshSuggestions()
{
    const QStringList shown = m_presenter->shownSuggestions();
    // refresh() runs for changes that have nothing to do with the suggestions, so the buttons are
    // rebuilt only when the list differs from the one on screen.
    if (shown == m_shownSuggestions)
        return;
    m_shownSuggestions = shown;
    while (QLayoutItem *item = m_suggestionRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The button background is this colour at 4 percent opacity, read from the widget's current
    // theme when the rows are built.
    const QColor primary = MainStyle::color(this, Tone::Primary);
    for (const QString &entry : shown) {
        auto *button = new QPushButton(entry, m_suggestions);
        button->setFont(MainStyle::monoFont(12));
        button->setFlat(true);
        button->setMaximumWidth(232);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 3px; "
                                             "padding: 4px 8px; background: rgba(%1, %2, %3, 0.04); }")
                                  .arg(primary.red())
                                  .arg(primary.green())
                                  .arg(primary.blue()));
        connect(button, &QPushButton::clicked, m_presenter, [this, entry] { m_presenter->chooseSuggestion(entry); });
        m_suggestionRows->addWidget(button);
    }
    m_suggestions->setVisible(!shown.isEmpty());
}

void ExternalFileAdoptionView::setNextConsentAnswerForTesting(std::optional<QString> buttonText)
{
    nextConsentAnswer() = std::move(buttonText);
}

// Gets a yes, a no or neither to the presenter, from the prepared answer if there is one and from
// a message box otherwise. Both ways go through the same lambda, so they cannot drift apart in
// what they report.
void ExternalFileAdoptionView::askConsent()
{
    // The lambda is kept by the box's connection and may run later, so it holds a guarded pointer
    // and does nothing once the presenter is gone.
    QPointer<ExternalFileAdoptionPresenter> model = m_presenter;
    const auto answer = [model](const QString &text) {
        if (!model)
            return;
        if (text == consentYes)
            model->answerConsent(true);
        else if (text == consentNo)
            model->answerConsent(false);
        else
            model->consentDismissed();
    };
    // The exchange empties the slot as it reads it: one prepared answer serves one question, and
    // the next question is shown again. m_consentShown stays false here because no box opens.
    if (auto next = std::exchange(nextConsentAnswer(), std::nullopt)) {
        answer(*next);
        return;
    }
    m_consentShown = true;
    auto *box = new QMessageBox(QMessageBox::Question, consentTitle,
                                QStringLiteral("this filename contains a YouTube video ID. Corvantis can contact "
                                               "YouTube to look up the title automatically. you can change this in "
                                               "Settings > Diagnostics."),
                                QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *yes = box->addButton(consentYes, QMessageBox::AcceptRole);
    box->addButton(consentNo, QMessageBox::RejectRole);
    // open() returns at once, so the answer arrives through this signal. A box that finished
    // without a clicked button gives a null string, which matches neither button text and so ends
    // in consentDismissed().
    connect(box, &QMessageBox::finished, this, [this, box, yes, answer] {
        // Reset before answering, because the answer can bring another refresh(), which must not
        // find a box marked as open that has already finished.
        m_consentShown = false;
        QAbstractButton *clicked = box->clickedButton();
        answer(clicked == yes ? consentYes : clicked ? consentNo : QString());
    });
    box->open();
}
