#pragma once

#include <QWidget>

class HistoryTabPresenter;
class QPushButton;
class QVBoxLayout;

// The collapsible list of failed downloads over the history list: what went wrong, in words the
// user can act on, with "more", "dismiss" and "retry" per record and "clear all". Rebuilt from
// the tab presenter whenever its records change (at most 100). GUI thread, owned by the history tab.
class FailedSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FailedSection)

public:
    explicit FailedSection(HistoryTabPresenter *presenter, QWidget *parent = nullptr);

    QPushButton *disclosure() const { return m_disclosure; }
    // The button of a record's row ("more", "dismiss", "retry"), or "clear all" for an empty url.
    QPushButton *button(const QString &url, const QString &text) const;

private:
    void rebuild();

    HistoryTabPresenter *m_presenter;
    QPushButton *m_disclosure;
    QWidget *m_records;
    QVBoxLayout *m_recordsLayout;
};
