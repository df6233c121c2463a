#pragma once

#include "ui/widgets/FixedWidthMenu.h"

#include <QWidget>

class HistoryListModel;
class QComboBox;
class QLineEdit;
class QToolButton;

// The history tab's toolbar: the search field, the platform menu and, while the library has
// labels, the menu that checks every entry carrying a chosen label. Shows the list model.
// GUI thread, owned by the history tab.
class HistoryToolbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryToolbar)

public:
    explicit HistoryToolbar(HistoryListModel *model, QWidget *parent = nullptr);

    QLineEdit *search() const { return m_search; }
    QToolButton *clearSearch() const { return m_clear; }
    QComboBox *platforms() const { return m_platforms; }
    QComboBox *labels() const { return m_labels; }

private:
    void refillMenus();

    HistoryListModel *m_model;
    QLineEdit *m_search;
    QToolButton *m_clear;
    FixedWidthMenu *m_platforms;
    FixedWidthMenu *m_labels;
};
