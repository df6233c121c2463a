#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The items of a drop-down that offers a prompt, perhaps a separator, then one choice for each
// text: texts alone, set in one step. A standard item model made an item, its data and a signal
// for every choice: 5 ms for the history's 2,500 labels, on the turn its rows arrive. GUI thread;
// owned by the drop-down that shows it.
class MenuChoices final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MenuChoices(QObject *parent = nullptr);

    void set(const QString &prompt, bool separated, QStringList choices);
    // The row of the first choice.
    int firstChoice() const { return m_separated ? 2 : 1; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isSeparator(int row) const { return m_separated && row == 1; }

    QString m_prompt;
    bool m_separated = false;
    QStringList m_choices;
};
