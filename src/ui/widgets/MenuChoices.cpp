/*
 * Serves a prompt, an optional separator and the choices as rows worked out on demand from the
 * stored texts. With a separator and three choices there are five rows: 0 is the prompt, 1 the
 * separator, 2 to 4 the choices. Without choices the prompt's row remains.
 */
#include "ui/widgets/MenuChoices.h"

MenuChoices::MenuChoices(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MenuChoices::set(const QString &prompt, bool separated, QStringList choices)
{
    // The texts have to change between the two reset calls, so that attached views drop what they
    // knew of the old rows.
    beginResetModel();
    m_prompt = prompt;
    m_separated = separated;
    m_choices = std::move(choices);
    endResetModel();
}

int MenuChoices::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : firstChoice() + int(m_choices.size());
}

QVariant MenuChoices::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    // How a combo box's own separator is told apart, by its popup and by accessibility.
    if (isSeparator(row))
        return role == Qt::AccessibleDescriptionRole ? QVariant(QStringLiteral("separator")) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return row == 0 ? m_prompt : m_choices.at(row - firstChoice());
}

Qt::ItemFlags MenuChoices::flags(const QModelIndex &index) const
{
    // Without flags the separator cannot be picked.
    if (!index.isValid() || isSeparator(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
