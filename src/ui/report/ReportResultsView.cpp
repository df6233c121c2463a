/*
 * Lays out a finished report and keeps it in step with the presenter. The make functions build the
 * header, the band, the pickers and the actions once; after that the presenter's signals drive
 * three refreshes that nest, as refreshResult() ends in refreshChoices() and that ends in
 * refreshActions(). What the user does goes straight to the presenter, and the widgets follow
 * through its signals. The body is a stack whose page 0 is the report as text, while m_slots maps
 * formats to the other pages, which setBodySlot() can replace.
 */
#include "ui/report/ReportResultsView.h"

#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/MiddleElidedLabel.h"
#include "ui/widgets/Symbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using MainStyle::Tone;
using ProjectAnalysis::ReportFormat;

ReportResultsView::ReportResultsView(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Reserves the place above the header. The constructor puts nothing into it, and an empty
    // layout takes neither height nor spacing in the column.
    m_bannerSlot = new QHBoxLayout;
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bannerSlot);
    column->addWidget(makeHeader());
    column->addWidget(MainStyle::divider(this));
    column->addWidget(makeBand());
    // Kept as a member because refreshResult() hides it together with the band; left visible, it
    // would stand as a second rule right below the header's.
    m_bandDivider = MainStyle::divider(this);
    column->addWidget(m_bandDivider);
    column->addWidget(makePickers());

    m_body = new QStackedWidget(this);
    auto *textFrame = new QWidget(m_body);
    auto *textLayout = new QHBoxLayout(textFrame);
    textLayout->setContentsMargins(16, 0, 16, 0);
    m_text = new QPlainTextEdit(textFrame);
    m_text->setObjectName(QStringLiteral("reportBody"));
    m_text->setReadOnly(true);
    // setReadOnly() sets the interaction flags itself and leaves only selection by mouse, so
    // selection by keyboard has to be added after that call.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(MainStyle::monoFont(11));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->document()->setDocumentMargin(12);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The background is the palette's own text colour at 3 percent opacity, which gives a faint
    // tint on a light as well as on a dark palette.
    QPalette tinted = m_text->palette();
    QColor wash = tinted.color(QPalette::Text);
    wash.setAlphaF(0.03);
    tinted.setColor(QPalette::Base, wash);
    m_text->setPalette(tinted);
    textLayout->addWidget(m_text);
    m_body->addWidget(textFrame);
    // The slots of the views that are not text; each holds a stand-in until its view arrives.
    m_slots.insert(ReportFormat::TimelineMap, placeholder(QStringLiteral("the timeline map is not available yet")));
    m_slots.insert(ReportFormat::Csv,
                   placeholder(QStringLiteral("the table preview is not available yet — "
                                              "“save to file...” writes the CSV report")));
    m_slots.insert(ReportFormat::Html,
                   placeholder(QStringLiteral("the HTML preview is not available yet — "
                                              "“save to file...” writes the HTML report")));
    // These pages go in after the text frame, so that one stays at index 0, where refreshChoices()
    // looks for it when a format has no slot.
    for (QWidget *slot : std::as_const(m_slots))
        m_body->addWidget(slot);
    column->addWidget(m_body, 1);
    column->addWidget(makeActions());

    connect(presenter, &ProjectAnalysisPresenter::resultChanged, this, &ReportResultsView::refreshResult);
    // setText() moves the cursor to the end of the field. Comparing first leaves the field alone
    // when the presenter reports the name that was just typed into it, so the user can go on
    // editing in the middle of a word.
    connect(presenter, &ProjectAnalysisPresenter::projectNameChanged, this, [this] {
        if (m_project->text() != m_presenter->projectName())
            m_project->setText(m_presenter->projectName());
    });
    connect(presenter, &ProjectAnalysisPresenter::choicesChanged, this, &ReportResultsView::refreshChoices);
    connect(presenter, &ProjectAnalysisPresenter::reportTextChanged, this, [this] {
        // Keeps the reader's place when a rebuilt report replaces the text.
        const int scrolled = m_text->verticalScrollBar()->value();
        m_text->setPlainText(m_presenter->reportText());
        // The scroll bar clamps the value to its new range: a reader at 150 in a report that now
        // scrolls only to 80 ends up at 80, its last position.
        m_text->verticalScrollBar()->setValue(scrolled);
    });
    connect(presenter, &ProjectAnalysisPresenter::copiedChanged, this, &ReportResultsView::refreshActions);
    // The presenter may already hold a report when this view is made, and the signals for it have
    // then passed, so the current state is fetched once by hand.
    m_text->setPlainText(m_presenter->reportText());
    refreshResult();
    refreshChoices();
}

// The label becomes a child of m_body, so the stack has to exist before the slots are filled.
QWidget *ReportResultsView::placeholder(const QString &text)
{
    auto *label = MainStyle::label(text, 12, Tone::Secondary, QFont::Normal, m_body);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Replaces the page of one format and hands the view to the stack, which becomes its parent. The
// view must not be the page already in that slot, because the old page is scheduled for deletion.
// A format without a slot gets one, and the displayed page then stays as it is until the next
// refreshChoices().
void ReportResultsView::setBodySlot(ReportFormat format, QWidget *view)
{
    QWidget *old = m_slots.value(format);
    // Has to be asked before the old page is removed, since the stack then picks another current
    // page by itself and the answer would be lost.
    const bool shown = old && m_body->currentWidget() == old;
    if (old) {
        m_body->removeWidget(old);
        // removeWidget() takes the page out of the stack without deleting it. Deletion waits for
        // the event loop, so the old page may still be in the middle of handling an event when it
        // is replaced.
        old->deleteLater();
    }
    m_slots.insert(format, view);
    m_body->addWidget(view);
    if (shown)
        m_body->setCurrentWidget(view);
}

QString ReportResultsView::bodyText() const
{
    return m_text->toPlainText();
}

QWidget *ReportResultsView::currentBody() const
{
    return m_body->currentWidget();
}

QWidget *ReportResultsView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *rows = new QVBoxLayout(header);
    rows->setContentsMargins(16, 12, 16, 0);
    rows->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->addWidget(MainStyle::label(QStringLiteral("project:"), 11, Tone::Secondary, QFont::Normal, header));
    m_project = new QLineEdit(header);
    m_project->setObjectName(QStringLiteral("projectName"));
    m_project->setPlaceholderText(QStringLiteral("project name"));
    m_project->setFrame(false);
    m_project->setFont(MainStyle::font(13, QFont::Medium));
    m_project->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    first->addWidget(m_project, 1);
    rows->addLayout(first);
    auto *second = new QHBoxLayout;
    second->addWidget(MainStyle::label(QStringLiteral("timeline:"), 11, Tone::Secondary, QFont::Normal, header));
    // A long file name gives way to the counts, shortened in the middle, whole in its tip.
    m_timeline = new MiddleElidedLabel(QString(), header);
    m_timeline->setObjectName(QStringLiteral("timelineName"));
    m_timeline->setFont(MainStyle::font(11));
    MainStyle::setTone(m_timeline, Tone::Secondary);
    second->addWidget(m_timeline, 1);
    m_counts = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, header);
    m_counts->setObjectName(QStringLiteral("countsLine"));
    second->addWidget(m_counts);
    rows->addLayout(second);
    m_readError = MainStyle::label(QString(), 11, Tone::Orange, QFont::Normal, header);
    m_readError->setWordWrap(true);
    rows->addWidget(m_readError);
    // textEdited is emitted for the user's edits and not for setText(), so a name written by
    // refreshResult() is not sent back to the presenter as if it had been typed.
    connect(m_project, &QLineEdit::textEdited, m_presenter, &ProjectAnalysisPresenter::setProjectName);
    return header;
}

QWidget *ReportResultsView::makeBand()
{
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("untaggedBand"));
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // orange wash set below would not show.
    m_band->setAutoFillBackground(true);
    QPalette palette = m_band->palette();
    QColor wash = Symbols::orange();
    wash.setAlphaF(0.07);
    palette.setColor(QPalette::Window, wash);
    m_band->setPalette(palette);
    auto *row = new QHBoxLayout(m_band);
    row->setContentsMargins(16, 7, 16, 7);
    row->setSpacing(8);
    auto *icon = new QLabel(m_band);
    icon->setPixmap(Symbols::pixmap(Symbol::Tag, Symbols::orange(), 11, devicePixelRatioF()));
    row->addWidget(icon);
    m_bandText = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, m_band);
    row->addWidget(m_bandText);
    row->addStretch();
    m_showInHistory = MainStyle::plainButton(QStringLiteral("show in history"), 11, Tone::Accent, QFont::Normal, m_band);
    row->addWidget(m_showInHistory);
    connect(m_showInHistory, &QPushButton::clicked, m_presenter, &ProjectAnalysisPresenter::showInHistory);
    return m_band;
}

QWidget *ReportResultsView::makePickers()
{
    auto *pickers = new QWidget(this);
    auto *column = new QVBoxLayout(pickers);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(4);

    // Builds a row of checkable buttons whose group id is their position in the label list. The
    // labels are collected by walking the same arrays that the idClicked handlers index, so id 2
    // stands for element 2 of the array; labels in another order would select the wrong entry.
    auto segmented = [pickers](QButtonGroup *group, const QStringList &labels, int maxWidth) {
        auto *control = new QWidget(pickers);
        control->setMaximumWidth(maxWidth);
        auto *segments = new QHBoxLayout(control);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(0);
        for (int n = 0; n < labels.size(); ++n) {
            auto *segment = new QPushButton(labels.at(n), control);
            segment->setCheckable(true);
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            group->addButton(segment, n);
            segments->addWidget(segment);
        }
        // Checking one segment unchecks the one before it, so refreshChoices() needs to mark only
        // the chosen one.
        group->setExclusive(true);
        // The width the picker may take grows to what its labels need with their padding, where
        // this desktop's font is wider than the picker's usual width allows.
        control->setMaximumWidth(std::max(maxWidth, control->minimumSizeHint().width()));
        return control;
    };

    m_formats = new QButtonGroup(this);
    QStringList formatLabels;
    for (const ReportFormat format : ProjectAnalysis::allReportFormats)
        formatLabels << ProjectAnalysis::toString(format);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(segmented(m_formats, formatLabels, 460));
    formatRow->addStretch();
    column->addLayout(formatRow);
    m_description = MainStyle::label(QString(), 10, Tone::Secondary, QFont::Normal, pickers);
    m_description->setWordWrap(true);
    column->addWidget(m_description);

    // A widget rather than a bare layout, so that the label and the segments can be hidden in one
    // call; the filter row is built the same way.
    m_styleRow = new QWidget(pickers);
    auto *styleRow = new QHBoxLayout(m_styleRow);
    styleRow->setContentsMargins(0, 2, 0, 0);
    styleRow->addWidget(MainStyle::label(QStringLiteral("style:"), 11, Tone::Secondary, QFont::Normal, m_styleRow));
    m_styles = new QButtonGroup(this);
    QStringList styleLabels;
    for (const ProjectAnalysis::CitationStyle style : ProjectAnalysis::allCitationStyles)
        styleLabels << ProjectAnalysis::toString(style);
    styleRow->addWidget(segmented(m_styles, styleLabels, 200));
    styleRow->addStretch();
    column->addWidget(m_styleRow);

    m_filterRow = new QWidget(pickers);
    auto *filterRow = new QHBoxLayout(m_filterRow);
    filterRow->setContentsMargins(0, 4, 0, 0);
    filterRow->setSpacing(6);
    filterRow->addWidget(MainStyle::label(QStringLiteral("show:"), 10, Tone::Secondary, QFont::Normal, m_filterRow));
    // These buttons are not checkable. The active filter shows by its tone alone, which
    // refreshChoices() sets from the presenter through the m_filters map.
    for (const ProjectAnalysis::ConfidenceFilter filter : ProjectAnalysis::allConfidenceFilters) {
        auto *button = new QPushButton(ProjectAnalysis::toString(filter), m_filterRow);
        button->setFont(MainStyle::font(10));
        m_filters.insert(filter, button);
        filterRow->addWidget(button);
        connect(button, &QPushButton::clicked, m_presenter, [this, filter] { m_presenter->setConfidenceFilter(filter); });
    }
    filterRow->addStretch();
    column->addWidget(m_filterRow);

    // idClicked is emitted for clicks and not for setChecked(), so refreshChoices() can mark a
    // segment without the choice going back to the presenter.
    connect(m_formats, &QButtonGroup::idClicked, m_presenter,
            [this](int id) { m_presenter->setFormat(ProjectAnalysis::allReportFormats.at(std::size_t(id))); });
    connect(m_styles, &QButtonGroup::idClicked, m_presenter,
            [this](int id) { m_presenter->setCitationStyle(ProjectAnalysis::allCitationStyles.at(std::size_t(id))); });
    return pickers;
}

QWidget *ReportResultsView::makeActions()
{
    auto *actions = new QWidget(this);
    auto *rows = new QVBoxLayout(actions);
    rows->setContentsMargins(16, 0, 16, 12);
    rows->setSpacing(8);
    // While it holds nothing but the stretch, this row takes no height. placeActions() moves
    // "analyze another project" into it when the window is narrow.
    m_anotherRow = new QHBoxLayout;
    m_anotherRow->setContentsMargins(0, 0, 0, 0);
    m_anotherRow->addStretch();
    rows->addLayout(m_anotherRow);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    rows->addLayout(row);
    m_actionRow = row;
    auto *another = new QPushButton(QStringLiteral("analyze another project"), actions);
    m_another = another;
    row->addWidget(another);
    row->addStretch();
    m_copy = new QPushButton(actions);
    m_copy->setObjectName(QStringLiteral("copyReport"));
    row->addWidget(m_copy);
    m_verify = new QPushButton(QStringLiteral("verify links"), actions);
    row->addWidget(m_verify);
    m_save = MainStyle::prominentButton(QStringLiteral("save to file..."), actions);
    row->addWidget(m_save);
    m_export = new QPushButton(QStringLiteral("export to timeline"), actions);
    m_exportMenu = new QMenu(m_export);
    m_exportMenu->addAction(QStringLiteral("export for FCP..."), m_presenter, &ProjectAnalysisPresenter::exportFCPXML);
    m_exportMenu->addAction(QStringLiteral("export for Premiere..."), m_presenter, &ProjectAnalysisPresenter::exportPremiereXML);
    // With a menu set, pressing the button opens it, and the two actions call the presenter; the
    // button itself needs no clicked connection.
    m_export->setMenu(m_exportMenu);
    row->addWidget(m_export);

    connect(another, &QPushButton::clicked, m_presenter, &ProjectAnalysisPresenter::analyzeAnotherProject);
    connect(m_copy, &QPushButton::clicked, m_presenter, &ProjectAnalysisPresenter::copyToClipboard);
    connect(m_save, &QPushButton::clicked, m_presenter, &ProjectAnalysisPresenter::saveToFile);
    connect(m_verify, &QPushButton::clicked, m_presenter, &ProjectAnalysisPresenter::verifyLinks);
    connect(m_presenter, &ProjectAnalysisPresenter::verifyingChanged, this, &ReportResultsView::refreshActions);
    return actions;
}

int ReportResultsView::actionRowWidth() const
{
    // The width every action needs on one row, whichever row "analyze another project" is on now.
    int width = 16 + 16;
    int shown = 0;
    for (QPushButton *button : {m_another, m_copy, m_verify, m_save, m_export}) {
        width += button->sizeHint().width();
        ++shown;
    }
    // Five buttons have four gaps: with size hints adding up to 560 the row needs 32 + 560 + 48 =
    // 640 pixels. The margins of 16 and the spacing of 12 repeat the values in makeActions() and
    // have to change together with them.
    return width + 12 * (shown - 1);
}

void ReportResultsView::placeActions()
{
    // In a narrow window "analyze another project" moves up to a row of its own rather than
    // squeezing every label in the row until none can be read.
    const bool oneRow = width() >= actionRowWidth();
    QHBoxLayout *wanted = oneRow ? m_actionRow : m_anotherRow;
    // Resize events come in quick succession while a window is dragged, so the button is moved
    // only when it has to change rows; otherwise each event would set off a new layout pass.
    if (wanted->indexOf(m_another) >= 0)
        return;
    // Inserting the button into one row also takes it out of the other, as Qt keeps a widget in
    // one layout at a time. Index 0 puts it to the left of the stretch in either row.
    wanted->insertWidget(0, m_another);
}

// Qt also sends a resize event before a widget is first shown, so the button has its row from the
// start without a call in the constructor.
void ReportResultsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeActions();
}

void ReportResultsView::refreshResult()
{
    if (m_project->text() != m_presenter->projectName())
        m_project->setText(m_presenter->projectName());
    m_timeline->setFullText(m_presenter->timelineName());
    m_counts->setText(m_presenter->countsLine());
    m_readError->setText(m_presenter->readError());
    // An empty label would still take up a line and its spacing in the header, so it is hidden
    // unless there is an error.
    m_readError->setVisible(!m_presenter->readError().isEmpty());
    // The band and its divider appear together, only while the result has sources without a tag;
    // the text is set either way.
    const bool untagged = !m_presenter->untaggedSources().isEmpty();
    m_band->setVisible(untagged);
    m_bandDivider->setVisible(untagged);
    m_bandText->setText(m_presenter->untaggedBandText());
    refreshChoices();
}

void ReportResultsView::refreshChoices()
{
    const ReportFormat format = m_presenter->format();
    // Looks for the format's position in the array instead of casting the enum, so the button ids
    // depend on the order of the array and not on the enum's numeric values.
    for (std::size_t n = 0; n < ProjectAnalysis::allReportFormats.size(); ++n) {
        if (ProjectAnalysis::allReportFormats.at(n) == format)
            m_formats->button(int(n))->setChecked(true);
    }
    for (std::size_t n = 0; n < ProjectAnalysis::allCitationStyles.size(); ++n) {
        if (ProjectAnalysis::allCitationStyles.at(n) == m_presenter->citationStyle())
            m_styles->button(int(n))->setChecked(true);
    }
    m_description->setText(ProjectAnalysis::formatDescription(format));
    m_styleRow->setVisible(format == ReportFormat::Citations);
    m_filterRow->setVisible(m_presenter->showsConfidenceFilter());
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        MainStyle::setTone(it.value(), it.key() == m_presenter->confidenceFilter() ? Tone::Primary : Tone::Secondary);
    // value() gives a null pointer for a format without an entry, as for citations unless
    // setBodySlot() has added one; such formats show page 0, the text.
    QWidget *slot = m_slots.value(format);
    m_body->setCurrentWidget(slot ? slot : m_body->widget(0));
    refreshActions();
}

// Labels and enabled states come from separate presenter queries, so "copied!" or "verifying..."
// does not by itself disable a button; that rests with canCopy() and canVerifyLinks().
void ReportResultsView::refreshActions()
{
    m_copy->setText(m_presenter->copied() ? QStringLiteral("copied!") : QStringLiteral("copy to clipboard"));
    m_copy->setEnabled(m_presenter->canCopy());
    m_verify->setText(m_presenter->isVerifying() ? QStringLiteral("verifying...") : QStringLiteral("verify links"));
    m_verify->setEnabled(m_presenter->canVerifyLinks());
    m_save->setEnabled(m_presenter->canSave());
    m_export->setEnabled(m_presenter->canExport());
}
