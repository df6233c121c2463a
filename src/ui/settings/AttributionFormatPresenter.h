#pragma once

#include "core/attribution/AttributionFormatter.h"
#include "core/attribution/AttributionFormatType.h"
#include "core/records/OriginalSource.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class Defaults;
class OriginalSourceStore;

// The state and actions of the settings window's Attribution pane, without widgets: a working
// and a saved copy of the seven credit templates, the type being edited and its editor text, what
// is unsaved, which built-in preset the saved templates match, the fields a template uses, the
// live preview, insertion at the caret, revert, reset, presets and saving (with the companion
// overlay script's format block). Only saves and presets touch storage; everything else is view
// state that a new pane starts afresh. changed() fires after every change of what the pane shows.
//
// GUI thread. Made and owned by the pane's widget; the settings and the record store outlive it.
class AttributionFormatPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributionFormatPresenter)

public:
    using FormatType = AttributionFormatter::FormatType;

    static constexpr QLatin1String mostRecentMode{"mostRecent"};
    // How much of the template the preview and the template's rows read. Both are redone on every
    // keystroke, and a pasted megabyte (or a hundred thousand fields) must not stall the editor;
    // the editor itself and what is saved keep the template whole.
    static constexpr qsizetype shownTemplateLength = 1000;
    // Ends a preview or row list that shows only the start of the template.
    static constexpr QChar cutMark{0x2026};
    static constexpr QLatin1String exampleMode{"example"};

    struct Preview
    {
        QString text;
        QString sourceLabel;
    };

    AttributionFormatPresenter(Defaults &defaults, OriginalSourceStore &sources, QObject *parent = nullptr);

    // "Social", "Film", "TV", ...
    static QString label(FormatType type);

    // --- State --------------------------------------------------------------------------------

    FormatType selectedType() const { return m_selectedType; }
    const QMap<FormatType, QString> &formatStrings() const { return m_formatStrings; }
    const QMap<FormatType, QString> &savedStrings() const { return m_savedStrings; }
    QString editingFormat() const { return m_editingFormat; }
    int cursorPosition() const { return m_cursorPosition; }
    bool committed() const { return m_committed; }
    bool luaNotFound() const { return m_luaNotFound; }
    // The stored choice as it stands, even a text that names no mode.
    QString previewMode() const;

    // --- Derived ------------------------------------------------------------------------------

    bool isDirty() const;
    bool isTypeDirty(FormatType type) const;
    std::optional<QString> activePresetName() const;
    QSet<QString> usedFields() const;
    QStringList unusedFields() const;
    QSet<QString> unknownTokens() const;
    static QSet<QString> unknownTokens(const QString &format);
    // The start of the template that the preview and the rows read: at most shownTemplateLength
    // characters, never ending inside a field or between the halves of a character. `cut` tells
    // whether anything was left out.
    static QString shownTemplate(const QString &format, bool *cut = nullptr);
    Preview previewResult() const;
    // The newest record (by added date) of a category that the type credits; nothing for social,
    // nor while the store loads (changed() follows its arrival).
    std::optional<OriginalSource> mostRecentSource(FormatType type) const;

    // --- Actions ------------------------------------------------------------------------------

    // Every template from storage into both copies; unsaved edits are dropped. Runs on each showing.
    void load();
    void setSelectedType(FormatType type);
    // The editor's text and caret, as it reports them.
    void setEditingFormat(const QString &text);
    void setCursorPosition(int position);
    void setPreviewMode(const QString &mode);

    void insertField(const QString &field);
    void insertLineBreak();
    void revertCurrentType();
    void resetCurrentTypeToDefault();
    void applyPreset(const AttributionFormatter::FormatPreset &preset);
    void commitCurrentType();
    void commitChanges();

    // The editor's own insertion, used while it has the keyboard focus: returns false when it has
    // not, and the text then goes in at cursorPosition().
    void setFocusedInsertion(std::function<bool(const QString &)> insert) { m_focusedInsert = std::move(insert); }
    // How long "saved" shows after a save of all types.
    void setSavedNoteDuration(std::chrono::milliseconds duration) { m_savedNoteDuration = duration; }

Q_SIGNALS:
    void changed();

private:
    QString workingFormat(FormatType type) const;
    QString savedFormat(FormatType type) const;
    void insertText(const QString &text);
    void storeFormat(FormatType type, const QString &format);
    void updateScript();

    Defaults &m_defaults;
    OriginalSourceStore &m_sources;
    mutable bool m_awaitingSources = false; // the preview is redrawn once the store has loaded
    // The newest record of a type, as of a version of the store's records.
    struct Newest
    {
        quint64 version = 0;
        FormatType type = FormatType::social;
        std::optional<OriginalSource> source;
    };
    mutable std::optional<Newest> m_newest;
    static std::optional<OriginalSource> newestOf(const QHash<QString, OriginalSource> &records, FormatType type);
    FormatType m_selectedType = FormatType::social;
    QMap<FormatType, QString> m_formatStrings;
    QString m_editingFormat;
    int m_cursorPosition = 0;
    bool m_committed = false;
    bool m_luaNotFound = false;
    QMap<FormatType, QString> m_savedStrings;
    std::function<bool(const QString &)> m_focusedInsert;
    std::chrono::milliseconds m_savedNoteDuration{2500};
};
