/*
 * Builds the debug panel as one scrolling column of sections and keeps it in step with its
 * presenter. The constructor adopts the presenter, then builds the sections, which also store the
 * rows, the filter button, its note and the tour values label for later use. Only after that may
 * the refresh functions run, as they use those stored widgets without testing for null. Clicks go
 * to the presenter, and its signals come back to redraw the rows, the filter part or the values
 * line.
 */
#include "ui/debug/DebugWindowView.h"

#include "core/tools/DownloadErrorClassifier.h"
#include "ui/debug/DebugFailedRow.h"
#include "ui/debug/DebugPanelPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using MainStyle::Tone;

namespace {

// Marks the buttons inside sample rows. Their texts repeat from row to row, so button() passes
// over whatever carries this property and sampleButton() looks inside one row instead.
const char *sampleProperty = "debugSample";

QLabel *heading(const QString &text, int pixelSize, QWidget *parent)
{
    return MainStyle::label(text, pixelSize, Tone::Primary, QFont::DemiBold, parent);
}

QLabel *wrapped(const QString &text, int pixelSize, QWidget *parent)
{
    QLabel *label = MainStyle::label(text, pixelSize, Tone::Secondary, QFont::Normal, parent);
    label->setWordWrap(true);
    return label;
}

QPushButton *bordered(const QString &text, int pixelSize, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(MainStyle::font(pixelSize, weight));
    // Keeps a button at its own size in a layout; the stretch at the end of a row takes up the
    // space left over.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Accent tint on a bordered button, or back to the default look. The button keeps the platform
// button's size in both looks, so that toggling a row never moves what lies below it.
void tintAccent(QPushButton *button, bool accent)
{
    // Measured only while no style sheet is set, since a styled button would report the size of
    // its styled look. The first call fixes the size even when no tint is wanted, and later tints
    // keep it.
    if (button->styleSheet().isEmpty())
        button->setFixedSize(button->sizeHint());
    if (!accent) {
        button->setStyleSheet(QString());
        return;
    }
    const QColor c = MainStyle::color(button, Tone::Accent);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 2px 8px; }")
                              .arg(c.name()));
}

QString rgba(QColor colour, int percent)
{
    // Style sheets take alpha from 0 to 255, so the percentage is converted with integer division:
    // 6 gives 1530 / 100 = 15, and 3 gives 765 / 100 = 7.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(percent * 255 / 100);
}

void fill(QWidget *w, const QString &name, const QString &background, int radius)
{
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the background from spreading to the children, which a bare
    // declaration would do. A child with the same object name would still match, so nested fills
    // need different names.
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }").arg(name, background).arg(radius));
}

QHBoxLayout *buttonRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(spacing);
    return row;
}

} // namespace

DebugWindowView::DebugWindowView(DebugPanelPresenter *presenter, QWidget *parent)
    : QScrollArea(parent)
    , m_presenter(presenter)
    , m_content(new QWidget)
{
    // The view owns the presenter from here on and deletes it with its other children; a caller
    // must not delete it or pass null.
    m_presenter->setParent(this);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    m_content->setMinimumWidth(480);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(20);

    auto *header = new QWidget(m_content);
    auto *headerLines = new QVBoxLayout(header);
    headerLines->setContentsMargins(0, 0, 0, 0);
    headerLines->setSpacing(2);
    headerLines->addWidget(MainStyle::label(QStringLiteral("debug panel"), 16, Tone::Primary, QFont::Bold, header));
    headerLines->addWidget(wrapped(QStringLiteral("Ctrl+Alt+D — triggers inject into the history tab failed section so you "
                                                  "see exactly how they look in context."),
                                   10, header));
    stack->addWidget(header);
    // A braced list is evaluated from left to right, so the sections are built in the order they
    // appear on screen. The presenter and the content widget have to be in place already, because
    // the section functions use both.
    const QList<QWidget *> sections = {errorTriggersSection(), faqAnchorsSection(), historyFilterSection(),
                                       integrityPreviewSection(), onboardingSection()};
    for (QWidget *section : sections) {
        stack->addWidget(MainStyle::divider(m_content));
        stack->addWidget(section);
    }
    stack->addStretch(1);
    // Hands the content widget, created without a parent, over to the scroll area.
    setWidget(m_content);
    // The content does not scroll sideways: it keeps the width its banner previews need where
    // that is more than its usual least, and the window that width beside the bar.
    int least = 480;
    const QMargins padding = m_content->layout()->contentsMargins();
    // Finds the previews by the object name fakeBanner() gives them. A banner that needs 500
    // pixels asks for 500 + 16 + 16 = 532 with the side margins; one that needs 400 gives 432 and
    // leaves the 480 standing.
    for (const QWidget *banner : m_content->findChildren<QWidget *>(QStringLiteral("fakeBanner")))
        least = std::max(least, banner->minimumSizeHint().width() + padding.left() + padding.right());
    m_content->setMinimumWidth(least);
    // The scroll bar is always shown and takes its width from the view, so the window's minimum
    // has to include it.
    setMinimumWidth(least + verticalScrollBar()->sizeHint().width());

    connect(m_presenter, &DebugPanelPresenter::activeChanged, this, &DebugWindowView::refreshRows);
    connect(m_presenter, &DebugPanelPresenter::filterActiveChanged, this, &DebugWindowView::refreshFilter);
    connect(m_presenter, &DebugPanelPresenter::tourValuesChanged, this,
            [this] { m_values->setText(m_presenter->valuesLine()); });
    // The signals report changes only, so the first look has to be set by hand.
    refreshRows();
    refreshFilter();
}

QPushButton *DebugWindowView::sampleButton(const QString &label, const QString &text) const
{
    // An unknown label gives a null row and so a null result. Buttons are then matched by their
    // visible text, which means that renaming "off" or "trigger" in debugRow has to be repeated in
    // refreshRows.
    QWidget *row = m_rows.value(label);
    if (!row)
        return nullptr;
    for (QPushButton *b : row->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QPushButton *DebugWindowView::button(const QString &text) const
{
    for (QPushButton *b : m_content->findChildren<QPushButton *>()) {
        // Returns the first match among all buttons in the content, the anchor links included, and
        // null when there is none.
        if (b->text() == text && !b->property(sampleProperty).isValid())
            return b;
    }
    return nullptr;
}

QWidget *DebugWindowView::errorTriggersSection()
{
    auto *section = new QWidget(m_content);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(heading(QStringLiteral("error message triggers"), 12, section));
    for (int i = 0; i < DebugPanelPresenter::samples().size(); ++i)
        lines->addWidget(debugRow(i));
    auto *row = buttonRow(12);
    QPushButton *all = bordered(QStringLiteral("trigger all"), 11, section);
    QPushButton *clear = bordered(QStringLiteral("clear all"), 11, section);
    connect(all, &QPushButton::clicked, m_presenter, &DebugPanelPresenter::triggerAll);
    connect(clear, &QPushButton::clicked, m_presenter, &DebugPanelPresenter::clearAll);
    row->addWidget(all);
    row->addWidget(clear);
    row->addStretch(1);
    lines->addLayout(row);
    return section;
}

QWidget *DebugWindowView::debugRow(int index)
{
    // A copy, because the click handlers below capture the sample by value and run long after this
    // function has returned.
    const DebugSample sample = DebugPanelPresenter::samples().at(index);
    auto *row = new QWidget(m_content);
    // Registered under the label, which is how refreshRows and sampleButton find the row; a second
    // sample with the same label would replace this entry.
    m_rows.insert(sample.label, row);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(8, 8, 8, 8);
    lines->setSpacing(5);

    auto *top = new QHBoxLayout;
    top->addWidget(MainStyle::label(sample.label, 10, Tone::Primary, QFont::DemiBold, row));
    top->addStretch(1);
    QPushButton *off = MainStyle::plainButton(QStringLiteral("off"), 10, Tone::Tertiary, QFont::Normal, row);
    QPushButton *trigger = bordered(QStringLiteral("trigger"), 10, row, QFont::Medium);
    // Both buttons need the mark, or button() could return one of them for a matching text.
    for (QPushButton *b : {off, trigger})
        b->setProperty(sampleProperty, sample.label);
    connect(off, &QPushButton::clicked, m_presenter, [this, sample] { m_presenter->off(sample); });
    connect(trigger, &QPushButton::clicked, m_presenter, [this, sample] { m_presenter->trigger(sample); });
    top->addWidget(off);
    top->addWidget(trigger);
    lines->addLayout(top);

    auto *preview = new QWidget(row);
    // A 3 percent tint of the text colour, which stays the same whether the sample is on or off;
    // only the row around it changes.
    fill(preview, QStringLiteral("failedPreview"), rgba(palette().color(QPalette::WindowText), 3), 4);
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(6, 6, 6, 6);
    // The record is made up on the spot and does not come from the store, so the preview shows the
    // sample before it has ever been triggered. The row keeps a copy of this temporary.
    previewLayout->addWidget(new DebugFailedRow({QStringLiteral("2026-03-11 10:00"), sample.url, sample.raw}, preview));
    lines->addWidget(preview);

    lines->addWidget(MainStyle::label(QStringLiteral("anchor: ") + classifyDownloadError(sample.raw).faqAnchor, 9,
                                      Tone::Tertiary, QFont::Normal, row));
    // Reaches the anchor label as the last item of the layout, so nothing may be added between the
    // line above and this one.
    lines->itemAt(lines->count() - 1)->widget()->setFont(MainStyle::monoFont(9));
    return row;
}

void DebugWindowView::refreshRows()
{
    // Redraws every row, not just the one that changed, since activeChanged does not say which
    // sample it concerns.
    for (const DebugSample &sample : DebugPanelPresenter::samples()) {
        QWidget *row = m_rows.value(sample.label);
        const bool active = m_presenter->isActive(sample);
        // An active row gets the accent colour at 6 percent, an inactive one the text colour at 3
        // percent. Filling again simply replaces the row's previous style sheet.
        const QColor base = active ? MainStyle::color(this, Tone::Accent) : palette().color(QPalette::WindowText);
        fill(row, QStringLiteral("debugRow"), rgba(base, active ? 6 : 3), 6);
        QPushButton *off = sampleButton(sample.label, QStringLiteral("off"));
        // Follows the presenter, whose off() ignores an inactive sample anyway.
        off->setEnabled(active);
        MainStyle::setTone(off, active ? Tone::Secondary : Tone::Tertiary);
        // The tint marks the button that would change something: it goes once the sample is on,
        // though the button can still be pressed to send the failure again.
        tintAccent(sampleButton(sample.label, QStringLiteral("trigger")), !active);
    }
}

QWidget *DebugWindowView::faqAnchorsSection()
{
    auto *section = new QWidget(m_content);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(heading(QStringLiteral("help/faq anchor links"), 12, section));
    for (const QString &anchor : DebugPanelPresenter::anchors()) {
        QPushButton *link = MainStyle::plainButton(anchor, 10, Tone::Accent, QFont::Normal, section);
        // Set before the minimum size below, which is worked out from this font's height.
        link->setFont(MainStyle::monoFont(10));
        link->setObjectName(QStringLiteral("anchorLink"));
        // The empty anchor still needs something to press.
        link->setMinimumSize(24, link->fontMetrics().height());
        // Captures its own copy of the anchor, because the list being looped over is a temporary
        // that is gone when the link is pressed.
        connect(link, &QPushButton::clicked, m_presenter, [this, anchor] { m_presenter->openAnchor(anchor); });
        lines->addWidget(link, 0, Qt::AlignLeft);
    }
    return section;
}

QWidget *DebugWindowView::historyFilterSection()
{
    auto *section = new QWidget(m_content);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    lines->addWidget(heading(QStringLiteral("history source filter"), 12, section));
    lines->addWidget(wrapped(QStringLiteral("simulates clicking \"show in history\" from a source report. switches to "
                                            "history tab and applies the filter banner."),
                             10, section));
    auto *row = buttonRow(12);
    // Kept as a member, like the note below, so that refreshFilter can change it after the section
    // is built.
    m_filterButton = bordered(QStringLiteral("trigger filter"), 11, section);
    connect(m_filterButton, &QPushButton::clicked, m_presenter, &DebugPanelPresenter::triggerFilter);
    row->addWidget(m_filterButton);
    row->addStretch(1);
    lines->addLayout(row);
    m_filterNote = wrapped(QStringLiteral("filter active -- history tab should show the blue banner with count 0 (no real "
                                          "entries match the fake IDs). use the banner's own \"clear filter\" button to "
                                          "dismiss it."),
                           10, section);
    lines->addWidget(m_filterNote);
    return section;
}

void DebugWindowView::refreshFilter()
{
    // The button loses its tint and the note appears at the first trigger. Both then stay that way
    // for as long as this view lives, because the presenter does not reset its flag.
    tintAccent(m_filterButton, !m_presenter->filterActive());
    m_filterNote->setVisible(m_presenter->filterActive());
}

QWidget *DebugWindowView::integrityPreviewSection()
{
    auto *section = new QWidget(m_content);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(heading(QStringLiteral("integrity banner preview"), 12, section));
    // The preview count follows the presenter's list, so a summary added there shows up here
    // without a change.
    for (int i = 0; i < DebugPanelPresenter::bannerSummaries().size(); ++i)
        lines->addWidget(fakeBanner(i));
    return section;
}

QWidget *DebugWindowView::fakeBanner(int index)
{
    // The pair is copied out of a list that exists only for this statement; binding by reference
    // would leave caption and summary dangling.
    const auto [caption, summary] = DebugPanelPresenter::bannerSummaries().at(index);
    const DebugBannerPreview preview = DebugPanelPresenter::fakeBanner(summary);
    auto *box = new QWidget(m_content);
    // The constructor looks for this name to work out the least width, so a box without it could
    // be cut off at the side.
    box->setObjectName(QStringLiteral("fakeBanner"));
    // All previews share one object name; the caption stored here tells them apart.
    box->setProperty("caption", caption);
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(MainStyle::label(caption, 9, Tone::Secondary, QFont::Normal, box));

    auto *banner = new QWidget(box);
    // Green for a library without issues, orange otherwise. The last number is alpha out of 255,
    // so both are faint tints.
    fill(banner, QStringLiteral("bannerFill"), preview.ok ? QStringLiteral("rgba(52,199,89,15)") : QStringLiteral("rgba(255,149,0,20)"), 4);
    auto *line = new QHBoxLayout(banner);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(8);
    line->addWidget(MainStyle::label(preview.ok ? QStringLiteral("✓") : QStringLiteral("☐"), 11, Tone::Primary, QFont::Normal, banner));
    line->addWidget(MainStyle::label(preview.title, 11, Tone::Primary, QFont::Normal, banner));
    line->addStretch(1);
    for (const QString &text : preview.furtherTexts) {
        // "adopt" is drawn larger and in the accent colour to look like a button, but it is a
        // label like the others and does nothing when clicked. The comparison relies on the exact
        // text the presenter appends.
        const bool adopt = text == QStringLiteral("adopt");
        line->addWidget(MainStyle::label(text, adopt ? 11 : 10, adopt ? Tone::Accent : Tone::Secondary, QFont::Normal, banner));
    }
    lines->addWidget(banner);
    return box;
}

QWidget *DebugWindowView::onboardingSection()
{
    auto *section = new QWidget(m_content);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(heading(QStringLiteral("onboarding"), 13, section));
    // Shows the stored values at once; later changes arrive through the tourValuesChanged
    // connection made in the constructor.
    m_values = MainStyle::label(m_presenter->valuesLine(), 11, Tone::Secondary, QFont::Normal, section);
    lines->addWidget(m_values);

    // Adds a caption and a row of buttons, one for each title and action. It captures locals by
    // reference, which holds because it is called only inside this function.
    auto addRow = [&](const QString &caption, const QList<QPair<QString, std::function<void()>>> &buttons) {
        lines->addWidget(MainStyle::label(caption, 10, Tone::Secondary, QFont::DemiBold, section));
        auto *row = buttonRow(6);
        for (const auto &[title, action] : buttons) {
            QPushButton *b = bordered(title, 11, section);
            // connect stores a copy of the action, so the button list may go away afterwards. With
            // the presenter as context, the connection ends when the presenter does.
            connect(b, &QPushButton::clicked, m_presenter, action);
            row->addWidget(b);
        }
        row->addStretch(1);
        lines->addLayout(row);
    };
    // The click handlers outlive this function, so they capture this pointer by value.
    DebugPanelPresenter *m = m_presenter;
    // Step 0 goes through resetTour and clears both sub-steps too. Steps 1 to 3 write the global
    // step only and leave the sub-steps as they were.
    addRow(QStringLiteral("global step"), {{QStringLiteral("0 (entry card)"), [m] { m->resetTour(); }},
                                           {QStringLiteral("1 (main phase)"), [m] { m->setStep(1); }},
                                           {QStringLiteral("2 (report phase)"), [m] { m->setStep(2); }},
                                           {QStringLiteral("3 (done)"), [m] { m->setStep(3); }}});
    // The condition in the caption is not enforced: the buttons write the sub-step whatever the
    // global step is, and the values line above shows the combination.
    addRow(QStringLiteral("main window sub-step (onboardingStep must be 1)"),
           {{QStringLiteral("ms 0"), [m] { m->setMainStep(0); }},
            {QStringLiteral("ms 1"), [m] { m->setMainStep(1); }},
            {QStringLiteral("ms 2"), [m] { m->setMainStep(2); }},
            {QStringLiteral("ms 3 (history)"), [m] { m->setMainStep(3); }},
            {QStringLiteral("ms 4 (proxies)"), [m] { m->setMainStep(4); }}});
    QList<QPair<QString, std::function<void()>>> report;
    // The upper bound is included, so this makes eleven buttons, "rs 0" to "rs 10". Each handler
    // captures its own n by value; by reference they would all refer to a loop variable that no
    // longer exists.
    for (int n = 0; n <= 10; ++n)
        report.append({QStringLiteral("rs %1").arg(n), [m, n] { m->setReportStep(n); }});
    addRow(QStringLiteral("report sub-step (onboardingStep must be 2)"), report);

    lines->addWidget(MainStyle::divider(section));
    auto *demo = buttonRow(8);
    // Only asks open history lists to reload: no demo row is ever written to the log.
    QPushButton *reload = bordered(QStringLiteral("reload history"), 11, section);
    QPushButton *remove = bordered(QStringLiteral("remove demo data"), 11, section);
    connect(reload, &QPushButton::clicked, m_presenter, &DebugPanelPresenter::reloadHistory);
    connect(remove, &QPushButton::clicked, m_presenter, &DebugPanelPresenter::removeDemoData);
    demo->addWidget(reload);
    demo->addWidget(remove);
    demo->addStretch(1);
    lines->addLayout(demo);
    QPushButton *full = bordered(QStringLiteral("trigger full demo (source report)"), 11, section);
    // Wrapped in a lambda that drops the returned bool, so the panel itself shows nothing about
    // whether the demo was loaded.
    connect(full, &QPushButton::clicked, m_presenter, [m] { m->triggerFullDemo(); });
    lines->addWidget(full, 0, Qt::AlignLeft);
    return section;
}
