#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The project label field's state: the label, the logged labels offered while it is typed, and
// the highlighted offer. The label stays across downloads until the user changes it.
class LabelFieldPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelFieldPresenter)

public:
    // `tagSource`: the logged labels, read by reloadTags().
    explicit LabelFieldPresenter(std::function<QStringList()> tagSource, QObject *parent = nullptr)
        : QObject(parent)
        , m_tagSource(std::move(tagSource))
    {
    }

    QString text() const { return m_text; }
    // Takes a typed, pasted or accepted text; keeps it normalised and lists the logged labels
    // that continue it. The highlight goes back to none.
    void setText(const QString &text);

    // Every listed offer; at most the first maxSuggestions are shown and reachable.
    QStringList suggestions() const { return m_suggestions; }
    QStringList shownSuggestions() const;
    int selected() const { return m_selected; }

    // The arrow keys: moves the highlight by one within the shown offers (down stops at the last,
    // up at none). False, and nothing moves, while nothing is offered: the key is not ours then.
    bool moveSelection(int delta);
    // Return, and the download button before it queues: the highlighted offer, or the first one
    // when none is highlighted, becomes the label.
    void accept();
    // A click on one offer.
    void pick(const QString &suggestion);

    // Empty, or at least three characters: the download button waits for a valid label.
    bool isValid() const;

    QStringList allTags() const { return m_allTags; }
    // Rereads the logged labels. The offers stay as they are until the text changes.
    void reloadTags();

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    QStringList m_suggestions;
    int m_selected = -1;
    QStringList m_allTags;
    std::function<QStringList()> m_tagSource;
};
