/*
 * Typing, accepting and picking all end in setText(), which rebuilds the offers from the tags read
 * by the last reloadTags() and drops the highlight, so an index never outlives the list it pointed
 * into.
 */
#include "ui/main/LabelFieldPresenter.h"

#include "ui/widgets/ProjectLabel.h"

void LabelFieldPresenter::setText(const QString &text)
{
    m_text = ProjectLabel::normalize(text);
    m_suggestions = ProjectLabel::suggestions(m_allTags, m_text);
    m_selected = -1;
    Q_EMIT changed();
}

QStringList LabelFieldPresenter::shownSuggestions() const
{
    return m_suggestions.mid(0, ProjectLabel::maxSuggestions);
}

bool LabelFieldPresenter::moveSelection(int delta)
{
    if (m_suggestions.isEmpty())
        return false;
    const int last = static_cast<int>(shownSuggestions().size()) - 1;
    // No highlight is -1: with three shown offers, down goes -1, 0, 1, 2 and then stays at 2,
    // while up from 0 returns to -1.
    m_selected = delta > 0 ? qMin(m_selected + 1, last) : qMax(m_selected - 1, -1);
    Q_EMIT changed();
    return true;
}

void LabelFieldPresenter::accept()
{
    const QStringList shown = shownSuggestions();
    if (shown.isEmpty())
        return;
    const int index = qMax(m_selected, 0);
    // Setting the text lists again the labels that continue the accepted one.
    setText(index < shown.size() ? shown.at(index) : m_text);
}

void LabelFieldPresenter::pick(const QString &suggestion)
{
    setText(suggestion);
}

bool LabelFieldPresenter::isValid() const
{
    return ProjectLabel::isValid(m_text);
}

void LabelFieldPresenter::reloadTags()
{
    m_allTags = m_tagSource();
}
