#pragma once

#include <QWidget>

class CSVTableModel;
class ProjectAnalysisPresenter;
class QPainter;
class QPalette;
class QTableView;

// The CSV report's preview: a read-only grid of eight fixed-width columns with a header row, cells
// of at most two lines (the rest elided), the tints of the row groups, and its own scrolling both
// ways inside a rounded, lightly tinted area. A table view over a model, so thousands of rows cost
// no widget each. No selection, clicks, menus, sorting or editing. GUI thread; owned by the results
// view's table slot.
class CSVTablePreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSVTablePreview)

public:
    explicit CSVTablePreview(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    CSVTableModel *tableModel() const { return m_rows; }

    // Paints one cell: `text` in the 10-pixel system font (semibold for the header), at most two
    // lines within `textWidth`, six pixels in from the left and four from the top of `cell`.
    static void csvCell(QPainter &painter, const QRect &cell, const QString &text, int textWidth, bool bold,
                        const QColor &color);
    // The height of a body row: two lines and the margins.
    static int rowHeight();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CSVTableModel *m_rows;
    QTableView *m_table;
};
