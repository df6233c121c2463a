#pragma once

#include <QRect>
#include <QStyledItemDelegate>

class BatchAdoptSheetPresenter;

// Draws one batch adoption row straight from its item (checkbox when it can be adopted, file
// name, status line, reveal and info buttons, analysis tag) and turns clicks on it into the
// sheet's actions. Only rows in view are painted; a change of one item repaints its row alone.
// Every row has the height of the tallest status line (two lines), so a row's status can grow
// without the list laying itself out again.
//
// GUI thread; owned by the sheet's list.
class BatchAdoptRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchAdoptRowDelegate)

public:
    static constexpr int rowHeight = 50;

    // The parts of a row that take clicks, for a row drawn in `row`.
    struct Hits
    {
        QRect checkbox;
        QRect reveal;
        QRect info;
        QRect tag;
    };
    static Hits hitsIn(const QRect &row, const QString &tagLabel);

    explicit BatchAdoptRowDelegate(BatchAdoptSheetPresenter &sheet, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void revealRequested(int row);
    // The info button of `row`, at `button` in the list's viewport.
    void infoRequested(int row, const QRect &button);

private:
    BatchAdoptSheetPresenter &m_sheet;
    // The row the last press landed on: a release acts only on the row pressed, so the release
    // of a press that closed a popup does nothing.
    QPersistentModelIndex m_pressed;
};
