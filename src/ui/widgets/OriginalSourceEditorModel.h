#pragma once

#include "records/OriginalSourceDraft.h"

#include <QList>
#include <QObject>
#include <QString>

class Defaults;

// The state of the original-source editor without its widgets: the draft it edits, whether the
// extra original-footage rows are shown, the search message, and the rows each category shows.
// Showing a draft starts afresh and empties nothing; a category change, from a chip or from the
// host, empties what the new category drops. Lives on the GUI thread; owned by its editor.
class OriginalSourceEditorModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OriginalSourceEditorModel)

public:
    // One text row of a category: its label, the draft text it edits, its placeholder and the
    // widest its field may grow.
    struct Row
    {
        enum class Kind { Plain, SeasonEpisode, Library, Extra };
        QString label;
        QString OriginalSourceDraft::*field;
        QString placeholder;
        int width;
        Kind kind = Kind::Plain;
    };

    explicit OriginalSourceEditorModel(Defaults &defaults, QObject *parent = nullptr);

    const OriginalSourceDraft &draft() const { return m_draft; }
    // Shows a draft afresh: the extra rows hide, the search message goes; no text is emptied.
    void showDraft(const OriginalSourceDraft &draft);
    // The host changed its draft while the editor shows it: a new category runs the category
    // change over the host's texts (reported through draftEdited); otherwise only texts change.
    void updateDraft(const OriginalSourceDraft &draft);
    // A chip or the host picks a category; the same category is no change.
    void chooseCategory(SourceCategory category);
    // The user edits one text of the draft.
    void setText(QString OriginalSourceDraft::*field, const QString &text);

    bool showMoreOriginalFields() const { return m_showMore; }
    void toggleMoreFields();
    QString searchError() const { return m_searchError; }
    // Only Music shows the tip, and only while no search message stands.
    bool showsMusicTip() const;

    static bool supportsSearch(SourceCategory category);
    static QString titlePlaceholder(SourceCategory category);
    // 230 beside the search button, 280 without one.
    static int titleWidth(SourceCategory category);
    // The rows under the title, in order; Original lists its four extra rows last.
    static QList<Row> rows(SourceCategory category);

Q_SIGNALS:
    // The user changed the draft (a row or a chip).
    void draftEdited(const OriginalSourceDraft &draft);
    // The rows to show changed: another category, another draft, more or fewer fields.
    void layoutChanged();
    // One or more texts changed from outside the row being typed in.
    void textsChanged();
    void searchStateChanged();

private:
    void resetSearch();

    Defaults &m_defaults;
    OriginalSourceDraft m_draft;
    bool m_showMore = false;
    QString m_searchError;
};
