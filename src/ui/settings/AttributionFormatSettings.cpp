/*
 * Builds the pane's fixed frame once, then redraws its contents from the presenter. Clicks and
 * edits go to the presenter, whose changed() signal leads back to refresh(), the one place where
 * widgets take over its state. Fixed labels and the editor are updated in place, whereas type
 * chips, presets, template rows and field chips are cleared and made anew. Showing the pane
 * reloads the stored templates. Since a refresh can start from a click on a chip it is about to
 * remove, old widgets are hidden first and deleted later.
 */
#include "ui/settings/AttributionFormatSettings.h"

#include "core/attribution/AttributionTemplateParts.h"
#include "ui/settings/AttributionFormatPresenter.h"
#include "ui/settings/CursorAwareTextEditor.h"
#include "ui/settings/PaneParts.h"
#include "ui/widgets/MainStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace AttributionFormatter;
using MainStyle::Tone;

namespace {

// Tints template fields whose name is not known; the accent colour marks the others.
const QColor Red(0xff, 0x3b, 0x30);

// The most of one part (plain text or a field) that a template row shows.
constexpr qsizetype partLength = 60;
// The most parts the rows show: each is a styled label made again on every keystroke.
constexpr qsizetype shownParts = 40;

// A part of 75 characters shows its first 60 and the cut mark. If the 60th is the first half of a
// surrogate pair, 59 are kept so that no broken character appears.
QString shortened(const QString &part)
{
    if (part.size() <= partLength)
        return part;
    const qsizetype end = part.at(partLength - 1).isHighSurrogate() ? partLength - 1 : partLength;
    return part.left(end) + AttributionFormatPresenter::cutMark;
}

// Takes alpha from 0 to 1 and writes it on the style sheet's scale of 0 to 255, rounding down:
// 0.07 becomes 17 and 1.0 becomes 255.
QString rgba(QColor color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(int(alpha * 255));
}

using PaneParts::group;

QLabel *header(const QString &text, QWidget *parent)
{
    return PaneParts::sectionHeader(text, parent);
}

// A row that scrolls sideways when its items outgrow it, without scroll bars.
QScrollArea *sidewaysRow(QWidget *parent, QHBoxLayout **items, int spacing)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content fill the area when there is room, so a trailing stretch can push the items
    // to the left.
    area->setWidgetResizable(true);
    // The height is not left to the layout: fitHeight() sets it after the row has been filled.
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The selector reaches through the viewport to the content widget, so the box behind the row
    // shows through.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget(area);
    *items = new QHBoxLayout(content);
    (*items)->setContentsMargins(0, 2, 0, 2);
    (*items)->setSpacing(spacing);
    // Comes after the layout is installed, as QScrollArea requires for the content to become
    // visible. The area owns the content from here on.
    area->setWidget(content);
    return area;
}

// Rebuilt rows go at the next turn of the event loop: the button being clicked may be among them.
void clear(QLayout *layout)
{
    // Taking an item shifts the rest down, so index 0 is always the next one and the loop ends on
    // an empty layout.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, or the old widget would stay on screen beside its replacement until
            // the deferred deletion.
            w->hide();
            w->deleteLater();
        }
        // A layout item does not own its widget, so it can go now. Stretches have no widget and
        // need nothing more.
        delete item;
    }
}

// Widgets added to a shown page stay hidden until the event loop turns; show them at once so what
// is on screen always matches the presenter.
void showAll(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *w = layout->itemAt(i)->widget())
            w->show();
    }
}

// A borderless chip: clicking it never takes the keyboard focus, so a focused editor keeps it.
QPushButton *chip(const QString &text, const QFont &font, const QString &style, QWidget *parent)
{
    // The rebuilt rows pass a null parent here; adding the button to their layout gives it one.
    auto *button = new QPushButton(text, parent);
    button->setFont(font);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

// Run this after the row is filled, as the height comes from the content's current size hint and
// does not follow later changes.
void fitHeight(QScrollArea *area)
{
    area->setFixedHeight(area->widget()->sizeHint().height());
}

} // namespace

AttributionFormatSettings::AttributionFormatSettings(AttributionFormatPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    // Makes the pane the presenter's owner through Qt's parent relation, so the caller must not
    // delete it as well.
    m_presenter->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // There is no way to scroll sideways, so long content has to wrap, shrink or be cut to fit the
    // pane's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *explanation = MainStyle::wrappedLabel(
        QStringLiteral("customize how attributions appear in Resolve, Final Cut Pro, and Premiere. each media type "
                       "has its own format string with fields that get replaced with real metadata."),
        11, Tone::Secondary, QFont::Normal, page);
    explanation->setContentsMargins(16, 12, 16, 4);
    column->addWidget(explanation);

    auto *form = new QVBoxLayout;
    form->setContentsMargins(12, 8, 12, 12);
    form->setSpacing(10);
    column->addLayout(form);
    // Read once for the preview and editor boxes, whose styles are set here; the rebuilt rows ask
    // for their colours each time.
    const QColor primary = MainStyle::color(this, Tone::Primary);

    // 1: media type.
    {
        form->addWidget(header(QStringLiteral("media type"), page));
        QFrame *box = group(page);
        auto *layout = new QVBoxLayout(box);
        // Only the empty row is made here. rebuildTypeChips() fills it, and the layout pointer is
        // kept for that.
        m_typeRow = sidewaysRow(box, &m_typeChips, 4);
        m_typeRow->setObjectName(QStringLiteral("typeChips"));
        layout->addWidget(m_typeRow);
        form->addWidget(box);
    }

    // 2: the format string.
    {
        auto *top = new QHBoxLayout;
        top->addWidget(header(QStringLiteral("format string"), page));
        top->addStretch(1);
        // Created without text: refresh() names this button and the next after the selected type,
        // such as "reset film".
        m_reset = MainStyle::plainButton(QString(), 10, Tone::Secondary, QFont::Normal, page);
        m_reset->setObjectName(QStringLiteral("resetType"));
        m_saveType = MainStyle::plainButton(QString(), 10, Tone::Accent, QFont::Normal, page);
        m_saveType->setObjectName(QStringLiteral("saveType"));
        top->addWidget(m_reset);
        top->addWidget(m_saveType);
        form->addLayout(top);
        // Connected straight to the presenter; the pane sees the outcome through changed() like
        // any other update.
        connect(m_reset, &QPushButton::clicked, m_presenter, &AttributionFormatPresenter::resetCurrentTypeToDefault);
        connect(m_saveType, &QPushButton::clicked, m_presenter, &AttributionFormatPresenter::commitCurrentType);

        QFrame *box = group(page);
        auto *content = new QVBoxLayout(box);
        content->setSpacing(8);

        m_presetRow = sidewaysRow(box, &m_presets, 6);
        m_presetRow->setObjectName(QStringLiteral("presets"));
        content->addWidget(m_presetRow);

        auto *activeLine = new QHBoxLayout;
        activeLine->setSpacing(4);
        activeLine->addWidget(MainStyle::label(QStringLiteral("active preset:"), 10, Tone::Tertiary, QFont::Normal, box));
        m_activePreset = MainStyle::label(QString(), 10, Tone::Accent, QFont::Medium, box);
        m_activePreset->setObjectName(QStringLiteral("activePreset"));
        activeLine->addWidget(m_activePreset);
        activeLine->addWidget(MainStyle::label(QStringLiteral("- this will be used in all attributions"), 10,
                                               Tone::Tertiary, QFont::Normal, box));
        activeLine->addStretch(1);
        content->addLayout(activeLine);

        m_previewBox = new QFrame(box);
        // The name doubles as the style sheet selector, which keeps the background and rounding
        // off the labels inside the box.
        m_previewBox->setObjectName(QStringLiteral("previewBox"));
        m_previewBox->setStyleSheet(QStringLiteral("#previewBox { background: %1; border-radius: 5px; }")
                                        .arg(rgba(primary, 0.07)));
        auto *previewLayout = new QVBoxLayout(m_previewBox);
        previewLayout->setContentsMargins(10, 8, 10, 8);
        m_previewText = MainStyle::wrappedLabel(QString(), 12, Tone::Primary, QFont::Normal, m_previewBox);
        m_previewText->setObjectName(QStringLiteral("previewText"));
        m_previewText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Credits can contain text from records. As plain text, a title with angle brackets is
        // shown literally instead of being read as markup.
        m_previewText->setTextFormat(Qt::PlainText);
        // A word longer than the pane is wide must not widen the pane past its window.
        m_previewText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        previewLayout->addWidget(m_previewText);
        content->addWidget(m_previewBox);
        m_previewSource = MainStyle::label(QString(), 9, Tone::Tertiary, QFont::Normal, box);
        m_previewSource->setObjectName(QStringLiteral("previewSource"));
        // This label can show a record's title, so it is kept from being read as markup too.
        m_previewSource->setTextFormat(Qt::PlainText);
        m_previewSource->setAlignment(Qt::AlignRight);
        content->addWidget(m_previewSource);

        auto *editorBox = new QFrame(box);
        editorBox->setObjectName(QStringLiteral("editorBox"));
        // The box keeps this height however many lines the template has, so the controls below do
        // not move because of it.
        editorBox->setFixedHeight(64);
        editorBox->setStyleSheet(QStringLiteral("#editorBox { border: 1px solid %1; border-radius: 5px; background: %2; }")
                                     .arg(rgba(primary, 0.25), palette().color(QPalette::Base).name()));
        auto *editorLayout = new QVBoxLayout(editorBox);
        editorLayout->setContentsMargins(4, 4, 4, 4);
        m_editor = new CursorAwareTextEditor(editorBox);
        m_editor->setObjectName(QStringLiteral("templateEditor"));
        editorLayout->addWidget(m_editor);
        content->addWidget(editorBox);

        // A widget around the rows, not a bare layout, so that rebuildTemplateRows() can hide the
        // whole block with one call.
        m_rowsBox = new QWidget(box);
        m_rowsBox->setObjectName(QStringLiteral("templateRows"));
        m_rows = new QVBoxLayout(m_rowsBox);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(2);
        content->addWidget(m_rowsBox);

        m_fieldRow = sidewaysRow(box, &m_fieldChips, 4);
        m_fieldRow->setObjectName(QStringLiteral("fieldChips"));
        content->addWidget(m_fieldRow);
        form->addWidget(box);

        auto *footer = MainStyle::wrappedLabel(QStringLiteral("add ? after a field to make it conditional \u2014 {year?} drops when empty."),
                                        10, Tone::Secondary, QFont::Normal, page);
        form->addWidget(footer);

        // Typing makes a full round: the presenter stores the text and signals, and refresh()
        // hands the same text back to the editor.
        connect(m_editor, &CursorAwareTextEditor::textEdited, m_presenter, &AttributionFormatPresenter::setEditingFormat);
        connect(m_editor, &CursorAwareTextEditor::cursorMoved, m_presenter, &AttributionFormatPresenter::setCursorPosition);
        m_presenter->setFocusedInsertion([editor = m_editor](const QString &text) {
            // Chips refuse the keyboard focus, so clicking one while the template is being edited
            // still finds the editor focused here. Otherwise the presenter inserts the text
            // itself.
            if (QApplication::focusWidget() != editor)
                return false;
            editor->insertPlainText(text);
            return true;
        });
    }

    // 3: the preview's data.
    {
        form->addWidget(header(QStringLiteral("preview"), page));
        QFrame *box = group(page);
        auto *row = new QHBoxLayout(box);
        row->addWidget(MainStyle::label(QStringLiteral("preview uses"), 12, Tone::Primary, QFont::Normal, box));
        row->addStretch(1);
        m_previewMode = new QComboBox(box);
        m_previewMode->setObjectName(QStringLiteral("previewMode"));
        // Each entry carries the stored mode as a QString in its data, so the visible wording can
        // change without touching the setting, and refresh() can look the entry up by that value.
        m_previewMode->addItem(QStringLiteral("most recently tagged"), QString(AttributionFormatPresenter::mostRecentMode));
        m_previewMode->addItem(QStringLiteral("demonstration data"), QString(AttributionFormatPresenter::exampleMode));
        row->addWidget(m_previewMode);
        form->addWidget(box);
        // activated reports the user's choices only. The index that refresh() sets from code
        // therefore does not come back as a new setting.
        connect(m_previewMode, &QComboBox::activated, this, [this](int index) {
            m_presenter->setPreviewMode(m_previewMode->itemData(index).toString());
        });
    }

    // 4: saving.
    {
        QFrame *box = group(page);
        auto *row = new QHBoxLayout(box);
        row->addStretch(1);
        // This note and the two after it stay in the row permanently; refresh() shows or hides
        // them by the presenter's flags.
        m_luaNotFound = MainStyle::label(QStringLiteral("Brontaq.lua not found"), 10, Tone::Secondary, QFont::Normal, box);
        m_luaNotFound->setObjectName(QStringLiteral("luaNotFound"));
        m_unsaved = MainStyle::label(QStringLiteral("unsaved changes"), 10, Tone::Orange, QFont::Normal, box);
        m_unsaved->setObjectName(QStringLiteral("unsavedChanges"));
        m_saved = MainStyle::label(QStringLiteral("saved"), 11, Tone::Accent, QFont::Normal, box);
        m_saved->setObjectName(QStringLiteral("savedNote"));
        auto *saveAll = new QPushButton(QStringLiteral("save all"), box);
        saveAll->setObjectName(QStringLiteral("saveAll"));
        saveAll->setFont(MainStyle::font(11));
        row->addWidget(m_luaNotFound);
        row->addWidget(m_unsaved);
        row->addWidget(m_saved);
        row->addWidget(saveAll);
        form->addWidget(box);
        // The file's name alone tells a new user nothing: the line says what it is for.
        auto *scriptNote = MainStyle::wrappedLabel(
            QStringLiteral("both update Brontaq.lua, the script that places these attributions as overlays on a "
                           "DaVinci Resolve timeline, immediately."),
            10, Tone::Secondary, QFont::Normal, page);
        scriptNote->setObjectName(QStringLiteral("scriptNote"));
        form->addWidget(scriptNote);
        connect(saveAll, &QPushButton::clicked, m_presenter, &AttributionFormatPresenter::commitChanges);
    }
    column->addStretch(1);

    // Connected before the first refresh, so later changes reach the widgets. That refresh draws
    // whatever the presenter holds now; the stored templates arrive with showEvent().
    connect(m_presenter, &AttributionFormatPresenter::changed, this, &AttributionFormatSettings::refresh);
    refresh();
}

// No refresh() call is needed, because load() emits changed() even when the stored templates are
// the same as before.
void AttributionFormatSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_presenter->load();
}

// Redraws everything whatever changed, so no widget depends on knowing which action came before.
// It runs on every edit, which is why the amount of template shown is limited.
void AttributionFormatSettings::refresh()
{
    const FormatType type = m_presenter->selectedType();
    const bool typeDirty = m_presenter->isTypeDirty(type);
    const QString lowered = AttributionFormatPresenter::label(type).toLower();
    // After typing this is the text the editor has just reported; after a change of type, a
    // preset, a revert or a reset it is new to it.
    m_editor->setBoundText(m_presenter->editingFormat());

    m_reset->setText(QStringLiteral("reset ") + lowered);
    m_saveType->setText(QStringLiteral("save ") + lowered);
    // Offered only while this type differs from its saved template. The reset button stays, since
    // a saved template can differ from the standard one too.
    m_saveType->setVisible(typeDirty);

    const auto active = m_presenter->activePresetName();
    // Without a match there is no preset name, so the line reads "custom" in the quieter tone.
    m_activePreset->setText(active.value_or(QStringLiteral("custom")));
    MainStyle::setTone(m_activePreset, active ? Tone::Accent : Tone::Secondary);

    const auto preview = m_presenter->previewResult();
    m_previewText->setText(preview.text);
    // The page scrolls, and a scrolled page does not ask a wrapping label for its height: give it
    // room for every line of the credit.
    const int lines = int(preview.text.count(QLatin1Char('\n'))) + 1;
    // A credit with two line breaks gets at least three line heights. When the label has a width,
    // the height for that width is considered too, which covers lines that wrap, and the larger
    // value is used.
    const int width = m_previewText->width();
    m_previewText->setMinimumHeight(std::max(lines * m_previewText->fontMetrics().lineSpacing(),
                                             width > 0 ? m_previewText->heightForWidth(width) : 0));
    m_previewSource->setText(preview.sourceLabel);
    // An empty credit hides both the box and the line naming its source, leaving no blank frame.
    m_previewBox->setVisible(!preview.text.isEmpty());
    m_previewSource->setVisible(!preview.text.isEmpty());

    // A stored mode that matches no entry gives -1, which leaves the box without a selection
    // instead of showing a wrong one.
    m_previewMode->setCurrentIndex(m_previewMode->findData(m_presenter->previewMode()));

    m_luaNotFound->setVisible(m_presenter->luaNotFound());
    // Held back while the "saved" note is up, so the two never show together. An edit made in that
    // time shows as unsaved once the note ends and changed() fires again.
    m_unsaved->setVisible(m_presenter->isDirty() && !m_presenter->committed());
    m_saved->setVisible(m_presenter->committed());

    rebuildTypeChips();
    rebuildPresets();
    rebuildTemplateRows();
    rebuildFieldChips();
}

// Chips are made again because both the selection and the unsaved dots can change with any
// refresh.
void AttributionFormatSettings::rebuildTypeChips()
{
    clear(m_typeChips);
    const QColor accent = MainStyle::color(this, Tone::Accent);
    const QColor primary = MainStyle::color(this, Tone::Primary);
    const QColor orange = MainStyle::color(this, Tone::Orange);
    for (FormatType type : allFormatTypes) {
        const bool selected = type == m_presenter->selectedType();
        // The button has no text of its own: the label and the dot sit in a layout inside it, so
        // that each can have its own colour.
        auto *button = chip(QString(), MainStyle::font(10), {}, nullptr);
        button->setObjectName(QStringLiteral("typeChip_") + toString(type));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 4px; border: none; }")
                                  .arg(rgba(selected ? accent : primary, selected ? 0.20 : 0.10)));
        auto *inside = new QHBoxLayout(button);
        inside->setContentsMargins(7, 3, 7, 3);
        inside->setSpacing(3);
        auto *text = MainStyle::label(AttributionFormatPresenter::label(type), 10, Tone::Primary,
                                      selected ? QFont::DemiBold : QFont::Normal, button);
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(rgba(selected ? accent : primary, selected ? 1.0 : 0.6)));
        // Clicks on the label pass through to the button; the dot below is set up the same way.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(text);
        // Asked for each type, not just the selected one, so edits left behind in another type
        // stay noticeable.
        if (m_presenter->isTypeDirty(type)) {
            auto *dot = new QLabel(button);
            dot->setObjectName(QStringLiteral("dirtyDot"));
            dot->setFixedSize(5, 5);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg((selected ? accent : orange).name()));
            dot->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(dot, 0, Qt::AlignVCenter);
        }
        // A push button sizes itself by its own text, which is empty here, so the inner layout has
        // to supply the minimum size.
        button->setMinimumSize(inside->sizeHint());
        // The type is captured by value, since the loop variable is gone by the time of the click.
        connect(button, &QPushButton::clicked, m_presenter, [model = m_presenter, type] { model->setSelectedType(type); });
        m_typeChips->addWidget(button);
    }
    m_typeChips->addStretch(1);
    showAll(m_typeChips);
    // Done last, when the row holds its new chips and its size hint describes them.
    fitHeight(m_typeRow);
}

void AttributionFormatSettings::rebuildPresets()
{
    clear(m_presets);
    const QColor accent = MainStyle::color(this, Tone::Accent);
    const QColor primary = MainStyle::color(this, Tone::Primary);
    m_presets->addWidget(MainStyle::label(QStringLiteral("presets:"), 10, Tone::Secondary));
    // Taken from the saved templates, so the highlight stays put while the user types and moves
    // after a save or a preset.
    const auto active = m_presenter->activePresetName();
    for (const FormatPreset &preset : builtinPresets()) {
        // With no active preset the optional is empty and equals no name, so no chip is
        // highlighted.
        const bool on = active == preset.name;
        auto *button = chip(preset.name, MainStyle::font(10, on ? QFont::DemiBold : QFont::Normal),
                            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 3px;"
                                           " padding: 2px 5px; }")
                                .arg(rgba(on ? accent : primary, on ? 1.0 : 0.6), rgba(on ? accent : primary, on ? 0.2 : 0.1)),
                            nullptr);
        button->setObjectName(QStringLiteral("preset_") + preset.name);
        // The lambda keeps its own copy of the preset. Applying it stores the templates
        // immediately, without waiting for "save all".
        connect(button, &QPushButton::clicked, m_presenter, [model = m_presenter, preset] { model->applyPreset(preset); });
        m_presets->addWidget(button);
    }
    // Revert concerns the selected type alone, so unsaved edits in other types do not bring the
    // button up.
    if (m_presenter->isTypeDirty(m_presenter->selectedType())) {
        auto *revert = MainStyle::plainButton(QStringLiteral("revert"), 10, Tone::Secondary);
        revert->setObjectName(QStringLiteral("revert"));
        revert->setFocusPolicy(Qt::NoFocus);
        connect(revert, &QPushButton::clicked, m_presenter, &AttributionFormatPresenter::revertCurrentType);
        m_presets->addWidget(revert);
    }
    m_presets->addStretch(1);
    showAll(m_presets);
    fitHeight(m_presetRow);
}

// Shows the template as tinted fields and plain text, one row per line. The text is first cut by
// length and then by number of parts, and either cut leads to the mark at the end of the last row.
void AttributionFormatSettings::rebuildTemplateRows()
{
    clear(m_rows);
    bool cut = false;
    const QString shown = AttributionFormatPresenter::shownTemplate(m_presenter->editingFormat(), &cut);
    TemplateParts parts = parseParts(shown);
    // The length limit alone still allows hundreds of short fields. With 55 parts, the first 40
    // stay and the template counts as cut.
    if (parts.size() > shownParts) {
        parts.resize(shownParts);
        cut = true;
    }
    // False for an empty template and for one made of line breaks alone; the box is then hidden
    // and its rows stay cleared.
    const bool anyShown = std::any_of(parts.begin(), parts.end(), [](const QString &p) { return !isLineBreakPart(p); });
    m_rowsBox->setVisible(anyShown);
    if (!anyShown)
        return;
    const TemplateRows rows = splitIntoRows(parts);
    // Computed from the same shortened text as the parts, so the marking fits what the rows show
    // and does not scan the whole template.
    const QSet<QString> unknown = AttributionFormatPresenter::unknownTokens(shown);
    const QColor accent = MainStyle::color(this, Tone::Accent);
    const QColor primary = MainStyle::color(this, Tone::Primary);
    const bool multiRow = rows.size() > 1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *line = new QFrame;
        line->setObjectName(QStringLiteral("templateRow"));
        // Alternating tints tell neighbouring rows apart: the first, third and fifth take the
        // accent colour. A single row gets no background.
        if (multiRow)
            line->setStyleSheet(QStringLiteral("#templateRow { background: %1; border-radius: 3px; }")
                                    .arg(i % 2 == 0 ? rgba(accent, 0.10) : rgba(primary, 0.06)));
        auto *items = new QHBoxLayout(line);
        items->setContentsMargins(4, 3, 4, 3);
        items->setSpacing(4);
        for (const QString &part : rows[i]) {
            // A long stretch of text would make the pane wider than its window.
            auto *label = new QLabel(shortened(part), line);
            // Template text is typed by the user, so it must not be taken for markup.
            label->setTextFormat(Qt::PlainText);
            if (isTokenPart(part)) {
                // The part is reduced to its bare name first, because the set of unknown names
                // holds no braces.
                const bool isUnknown = unknown.contains(tokenPartName(part));
                const QColor tint = isUnknown ? Red : accent;
                label->setObjectName(isUnknown ? QStringLiteral("unknownToken") : QStringLiteral("tokenPart"));
                label->setFont(MainStyle::font(10, QFont::Medium));
                label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 3px; padding: 2px 5px;")
                                         .arg(tint.name(), rgba(tint, isUnknown ? 0.18 : 0.20)));
            } else {
                label->setObjectName(QStringLiteral("literalPart"));
                label->setFont(MainStyle::font(10));
                label->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(primary, 0.6)));
            }
            items->addWidget(label);
        }
        // Goes on the last row only, where the shown part of the template stops.
        if (cut && i + 1 == rows.size()) {
            auto *more = MainStyle::label(QString(AttributionFormatPresenter::cutMark), 10, Tone::Secondary, QFont::Normal, line);
            more->setObjectName(QStringLiteral("templateCut"));
            items->addWidget(more);
        }
        // The sign stands where a line break ends a row: with three rows, the first two carry it
        // and the last does not.
        if (multiRow && i + 1 < rows.size()) {
            auto *mark = MainStyle::label(QStringLiteral("\u21b5"), 9, Tone::Secondary, QFont::Normal, line);
            mark->setObjectName(QStringLiteral("rowBreak"));
            items->addWidget(mark);
        }
        // Keeps the parts at the left; without it they would spread over the row's width.
        items->addStretch(1);
        // An empty row shows nothing but keeps its place between its neighbours.
        if (rows[i].isEmpty())
            line->setStyleSheet(QString());
        // The frame was made without a parent; adding it to the layout places it inside the rows
        // box.
        m_rows->addWidget(line);
    }
    showAll(m_rows);
}

// Lists the fields the template does not use yet. A chip leaves the row once its field is in the
// template and returns when the field is deleted.
void AttributionFormatSettings::rebuildFieldChips()
{
    clear(m_fieldChips);
    // Built once before the loop, since the field chips and the line break chip share it.
    const QString style = QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 3px;"
                                         " padding: 2px 5px; }")
                              .arg(MainStyle::color(this, Tone::Secondary).name(), palette().color(QPalette::Button).name());
    for (const QString &field : m_presenter->unusedFields()) {
        // The chip shows the field as it appears in the template, braces included, but the click
        // passes the bare name and insertField() adds the braces.
        auto *button = chip(QLatin1Char('{') + field + QLatin1Char('}'), MainStyle::monoFont(10, QFont::Medium), style, nullptr);
        button->setObjectName(QStringLiteral("field_") + field);
        connect(button, &QPushButton::clicked, m_presenter, [model = m_presenter, field] { model->insertField(field); });
        m_fieldChips->addWidget(button);
    }
    // Added outside the loop, so it remains when all offered fields are in use: a template can
    // hold several line breaks.
    auto *lineBreak = chip(QStringLiteral("\u21b5 line break"), MainStyle::font(10), style, nullptr);
    lineBreak->setObjectName(QStringLiteral("lineBreak"));
    connect(lineBreak, &QPushButton::clicked, m_presenter, &AttributionFormatPresenter::insertLineBreak);
    m_fieldChips->addWidget(lineBreak);
    m_fieldChips->addStretch(1);
    showAll(m_fieldChips);
    // The scroll area has a fixed height, so it must be measured again after the chips have been
    // replaced.
    fitHeight(m_fieldRow);
}
