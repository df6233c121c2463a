/*
 * Holds two copies of the templates, one being worked on and one as last stored, plus the text of
 * the type in the editor. load() fills both from the settings and has to come first: until then
 * the saved copy is empty and the dirty checks answer false. Edits go to the working copy, while
 * storeFormat() brings both copies and the settings into line. The preview is computed on request
 * from the editor text and either a stored record or sample values. Listeners are told through
 * changed() and then read the state again.
 */
#include "ui/settings/AttributionFormatPresenter.h"

#include "core/attribution/AttributionScript.h"
#include "core/attribution/AttributionTemplateParts.h"
#include "core/base/Defaults.h"
#include "core/records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace AttributionFormatter;

// Reads nothing from storage: the maps stay empty and lookups fall back to the standard templates
// until load() runs.
AttributionFormatPresenter::AttributionFormatPresenter(Defaults &defaults, OriginalSourceStore &sources, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_sources(sources)
{
}

QString AttributionFormatPresenter::label(FormatType type)
{
    switch (type) {
    case FormatType::social: return QStringLiteral("Social");
    case FormatType::film: return QStringLiteral("Film");
    case FormatType::tv: return QStringLiteral("TV");
    case FormatType::game: return QStringLiteral("Game");
    case FormatType::music: return QStringLiteral("Music");
    case FormatType::stock: return QStringLiteral("Stock");
    case FormatType::other: return QStringLiteral("Other");
    }
    return {};
}

QString AttributionFormatPresenter::previewMode() const
{
    return m_defaults.attributionPreviewMode();
}

// A type with no entry yet yields its standard template, so callers need not check whether load()
// has run.
QString AttributionFormatPresenter::workingFormat(FormatType type) const
{
    return m_formatStrings.value(type, standardTemplate(type));
}

QString AttributionFormatPresenter::savedFormat(FormatType type) const
{
    return m_savedStrings.value(type, standardTemplate(type));
}

bool AttributionFormatPresenter::isDirty() const
{
    if (m_savedStrings.isEmpty())
        return false;
    // setEditingFormat() writes each edit into this map, so the open editor's text is covered
    // without a separate test.
    for (auto it = m_formatStrings.cbegin(); it != m_formatStrings.cend(); ++it) {
        if (it.value() != savedFormat(it.key()))
            return true;
    }
    return false;
}

bool AttributionFormatPresenter::isTypeDirty(FormatType type) const
{
    return !m_savedStrings.isEmpty() && workingFormat(type) != savedFormat(type);
}

// Compares the saved copy, not the working one, so typing does not change the active preset until
// a save. All types must match, and the first matching preset in list order wins.
std::optional<QString> AttributionFormatPresenter::activePresetName() const
{
    if (m_savedStrings.isEmpty())
        return std::nullopt;
    for (const FormatPreset &preset : builtinPresets()) {
        const bool matches = std::all_of(allFormatTypes.begin(), allFormatTypes.end(), [&](FormatType type) {
            // A type the preset leaves out gives an empty string here and so matches only an empty
            // saved template.
            return preset.formats.value(type) == savedFormat(type);
        });
        if (matches)
            return preset.name;
    }
    return std::nullopt;
}

QSet<QString> AttributionFormatPresenter::usedFields() const
{
    QSet<QString> used;
    for (const QString &field : offeredFields(m_selectedType)) {
        if (usesField(m_editingFormat, field))
            used.insert(field);
    }
    return used;
}

QStringList AttributionFormatPresenter::unusedFields() const
{
    QStringList unused;
    for (const QString &field : offeredFields(m_selectedType)) {
        if (!usesField(m_editingFormat, field))
            unused.append(field);
    }
    return unused;
}

QSet<QString> AttributionFormatPresenter::unknownTokens() const
{
    return unknownTokens(m_editingFormat);
}

QSet<QString> AttributionFormatPresenter::unknownTokens(const QString &format)
{
    QSet<QString> unknown;
    // Checked against all fields, not those offered for the selected type: a field of another type
    // is therefore not reported as unknown.
    for (const QString &name : parsedTokenNames(format)) {
        if (!allFields().contains(name))
            unknown.insert(name);
    }
    return unknown;
}

QString AttributionFormatPresenter::shownTemplate(const QString &format, bool *cut)
{
    const bool longer = format.size() > shownTemplateLength;
    if (cut)
        *cut = longer;
    if (!longer)
        return format;
    // When the 1000th code unit is the first half of a surrogate pair, the cut moves back to 999
    // so that the pair is left out whole.
    qsizetype end = shownTemplateLength;
    if (format.at(end - 1).isHighSurrogate())
        --end;
    const QStringView start = QStringView(format).left(end);
    // A field cut in two would preview as literal text.
    const qsizetype open = start.lastIndexOf(QLatin1Char('{'));
    // With the last brace opening at 997 and no closing brace before the cut, the text ends at 997
    // and the field is dropped entirely.
    if (open >= 0 && start.indexOf(QLatin1Char('}'), open) < 0)
        end = open;
    return format.left(end);
}

AttributionFormatPresenter::Preview AttributionFormatPresenter::previewResult() const
{
    bool cut = false;
    const QString shown = shownTemplate(m_editingFormat, &cut);
    // The mark goes on after the fields are replaced, so it is never read as part of the template.
    const auto bounded = [cut](const QString &text) { return cut ? text + cutMark : text; };
    // Any stored mode other than this one, and a type without a record to show, falls through to
    // the sample values.
    if (previewMode() == mostRecentMode) {
        if (const auto source = mostRecentSource(m_selectedType)) {
            const QString label = source->title.isEmpty() ? QStringLiteral("most recent") : source->title;
            return {bounded(apply(shown, tokens(*source))), label};
        }
    }
    return {bounded(apply(shown, sampleTokens(m_selectedType))), QStringLiteral("example")};
}

std::optional<OriginalSource> AttributionFormatPresenter::mostRecentSource(FormatType type) const
{
    if (type == FormatType::social)
        return std::nullopt;
    // The example shows meanwhile: asked for the records now, the GUI thread would wait for the
    // whole store to be read.
    if (!m_sources.isLoaded()) {
        // The exchange lets one continuation wait at a time, however often the preview is redrawn
        // during loading.
        if (!std::exchange(m_awaitingSources, true)) {
            // Drawing the preview changes nothing; only the store's arrival is announced.
            QPointer<AttributionFormatPresenter> self(const_cast<AttributionFormatPresenter *>(this));
            m_sources.whenLoaded().then(QCoreApplication::instance(), [self] {
                // The continuation's context is the application, not the presenter, so it can run
                // after the pane is gone; the guarded pointer catches that.
                if (!self)
                    return;
                // Cleared before the signal, because listeners ask for the preview again from
                // inside it.
                self->m_awaitingSources = false;
                Q_EMIT self->changed();
            });
        }
        return std::nullopt;
    }
    // Every keystroke in the editor draws the preview again: the records are searched only when
    // they or the type changed (a hundred thousand of them took a frame and more).
    const quint64 version = m_sources.recordsVersion();
    if (m_newest && m_newest->version == version && m_newest->type == type)
        return m_newest->source;
    // An empty result is remembered too, so a type without records is not searched again on each
    // redraw.
    m_newest = Newest{version, type, newestOf(m_sources.cache(), type)};
    return m_newest->source;
}

std::optional<OriginalSource> AttributionFormatPresenter::newestOf(const QHash<QString, OriginalSource> &records,
                                                                   FormatType type)
{
    // The smallest key breaks a tie of dates, so the preview stays the same from one redraw to
    // the next.
    const QString *bestKey = nullptr;
    // Pointers into the hash avoid copying a record per candidate; they hold because the hash is
    // not changed during the loop, and one copy is made at the end.
    const OriginalSource *best = nullptr;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (formatType(it.value().sourceType) != type)
            continue;
        // With equal dates and keys "a" and "b", "a" wins whichever the hash yields first.
        if (!best || it.value().addedDate > best->addedDate
            || (it.value().addedDate == best->addedDate && it.key() < *bestKey)) {
            best = &it.value();
            bestKey = &it.key();
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

void AttributionFormatPresenter::load()
{
    for (FormatType type : allFormatTypes) {
        const QString format = formatString(m_defaults, type);
        m_formatStrings.insert(type, format);
        m_savedStrings.insert(type, format);
    }
    m_editingFormat = workingFormat(m_selectedType);
    Q_EMIT changed();
}

// The type being left needs no saving here: its edits are already in the working copy and return
// when it is selected again.
void AttributionFormatPresenter::setSelectedType(FormatType type)
{
    if (type == m_selectedType)
        return;
    m_selectedType = type;
    m_editingFormat = workingFormat(type);
    Q_EMIT changed();
}

void AttributionFormatPresenter::setEditingFormat(const QString &text)
{
    // Equal text ends here without a signal, so a repeated report causes no further redraw. A type
    // without an entry is still recorded, which matters before load().
    if (text == m_editingFormat && m_formatStrings.contains(m_selectedType))
        return;
    m_editingFormat = text;
    m_formatStrings.insert(m_selectedType, text);
    Q_EMIT changed();
}

void AttributionFormatPresenter::setCursorPosition(int position)
{
    m_cursorPosition = position;
}

// Unlike the templates, the mode is written to the settings at once and takes no part in the dirty
// checks.
void AttributionFormatPresenter::setPreviewMode(const QString &mode)
{
    if (mode == previewMode())
        return;
    m_defaults.setAttributionPreviewMode(mode);
    Q_EMIT changed();
}

void AttributionFormatPresenter::insertField(const QString &field)
{
    insertText(QLatin1Char('{') + field + QLatin1Char('}'));
}

void AttributionFormatPresenter::insertLineBreak()
{
    insertText(QStringLiteral("\n"));
}

void AttributionFormatPresenter::insertText(const QString &text)
{
    // The focused editor inserts as typing would, so its own undo takes the insertion back; it
    // then reports the new text and caret itself.
    if (m_focusedInsert && m_focusedInsert(text))
        return;
    // The caret may date from a longer template: position 40 in a text of 12 becomes 12.
    qsizetype at = std::clamp<qsizetype>(m_cursorPosition, 0, m_editingFormat.size());
    // Never between the two halves of a character outside the Basic Multilingual Plane.
    if (at > 0 && at < m_editingFormat.size() && m_editingFormat.at(at - 1).isHighSurrogate()
        && m_editingFormat.at(at).isLowSurrogate())
        ++at;
    QString format = m_editingFormat;
    format.insert(at, text);
    // Set before the signal below, so listeners see text and caret agree: caret 3 plus the six
    // characters of "{year}" gives 9.
    m_cursorPosition = int(at + text.size());
    setEditingFormat(format);
}

void AttributionFormatPresenter::revertCurrentType()
{
    setEditingFormat(savedFormat(m_selectedType));
}

// Changes the working copy only. The type then counts as unsaved if its stored template differs
// from the standard one.
void AttributionFormatPresenter::resetCurrentTypeToDefault()
{
    setEditingFormat(standardTemplate(m_selectedType));
}

// Leaves the editor text alone and emits nothing; callers handle both after their last store.
void AttributionFormatPresenter::storeFormat(FormatType type, const QString &format)
{
    m_formatStrings.insert(type, format);
    setFormatString(m_defaults, format, type);
    m_savedStrings.insert(type, format);
}

void AttributionFormatPresenter::applyPreset(const FormatPreset &preset)
{
    for (auto it = preset.formats.cbegin(); it != preset.formats.cend(); ++it)
        storeFormat(it.key(), it.value());
    // Without this the editor would keep the old text, and the next save would write it back over
    // the preset.
    m_editingFormat = workingFormat(m_selectedType);
    // The script follows the stored templates; a missing one is reported by the saves only.
    if (const auto path = luaPath())
        writeLuaConfig(m_defaults, *path, m_sources.filePath());
    Q_EMIT changed();
}

// Call after the templates are stored, since the script is written from the settings. The flag is
// renewed on each call, so the notice goes once a path is found.
void AttributionFormatPresenter::updateScript()
{
    const auto path = luaPath();
    if (path)
        writeLuaConfig(m_defaults, *path, m_sources.filePath());
    m_luaNotFound = !path;
}

// Unsaved edits of other types stay unsaved, and the "saved" note is not raised.
void AttributionFormatPresenter::commitCurrentType()
{
    storeFormat(m_selectedType, m_editingFormat);
    updateScript();
    Q_EMIT changed();
}

void AttributionFormatPresenter::commitChanges()
{
    m_formatStrings.insert(m_selectedType, m_editingFormat);
    // All seven, unchanged ones included, before the script's block is built from storage.
    for (FormatType type : allFormatTypes)
        storeFormat(type, workingFormat(type));
    updateScript();
    m_committed = true;
    // Each save ends its own note; a later save does not postpone an earlier one's end.
    QTimer::singleShot(m_savedNoteDuration, this, [this] {
        // The presenter is the timer's context, so nothing fires once it has been destroyed.
        m_committed = false;
        Q_EMIT changed();
    });
    Q_EMIT changed();
}
