/*
 * Shows the CSV rows in a QTableView whose cells and header are painted by hand over a rounded
 * tint. The constructor joins model, header and delegate, then fixes every row height and column
 * width up front. Body cells and header sections both end in csvCell, which wraps the text through
 * twoLines and centres it, so the two share one text layout. The column widths come from
 * CSVTableModel, and the same numbers serve for sizing the sections and for wrapping the text.
 */
#include "ui/report/CSVTablePreview.h"

#include "ui/report/CSVTableModel.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>

namespace {

constexpr int sideMargin = 6;
constexpr int topMargin = 4;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The text as at most two lines of `width`: the second one cut with an ellipsis when more follows.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    // QTextLayout breaks a line at the Unicode line separator, so a newline in the text becomes a
    // forced break.
    QString flowing = text;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    layout.beginLayout();
    QStringList lines;
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        first.setLineWidth(width);
        lines << flowing.mid(first.textStart(), first.textLength()).trimmed();
        QTextLine second = layout.createLine();
        if (second.isValid()) {
            second.setLineWidth(width);
            // Takes everything from the second line's start to the end of the text, not just what
            // fits there, so that elidedText sees the surplus and marks it with an ellipsis.
            // Further breaks become spaces to keep the rest on one line.
            const QString rest = flowing.mid(second.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    return lines;
}

// The section width: a 100-pixel text column becomes 100 + 2 * 6 = 112 pixels.
int cellWidth(int column)
{
    return CSVTableModel::columnWidths.at(std::size_t(column)) + 2 * sideMargin;
}

// Every body cell goes through csvCell; the row's tint is laid under it first.
class CSVCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Does not call the base class, so no style drawing for selection, focus or hover appears.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant tint = index.data(Qt::BackgroundRole);
        // A row without a tint delivers an empty QVariant, which does not convert to a brush, and
        // the widget's own background shows instead.
        if (tint.canConvert<QBrush>())
            painter->fillRect(option.rect, tint.value<QBrush>());
        CSVTablePreview::csvCell(*painter, option.rect, index.data().toString(),
                                 CSVTableModel::columnWidths.at(std::size_t(index.column())), false,
                                 Symbols::secondary(option.widget));
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {cellWidth(index.column()), CSVTablePreview::rowHeight()};
    }
};

// The header row: its cells bold through csvCell on the header tint, and the divider under it.
class CSVHeaderView : public QHeaderView
{
public:
    explicit CSVHeaderView(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

    QSize sizeHint() const override
    {
        const int line = QFontMetrics(MainStyle::font(10, QFont::DemiBold)).lineSpacing();
        // The extra pixel is for the divider: with a line spacing of 13 the header is 13 + 8 + 1 =
        // 22 pixels high.
        return {QHeaderView::sizeHint().width(), line + 2 * topMargin + 1};
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        const QColor primary = Symbols::primary(this);
        // Tint and text stop one pixel above the bottom edge, which leaves that pixel row to the
        // divider drawn last.
        painter->fillRect(rect.adjusted(0, 0, 0, -1), withAlpha(primary, 0.08));
        CSVTablePreview::csvCell(*painter, rect.adjusted(0, 0, 0, -1), CSVTableModel::header(section),
                                 CSVTableModel::columnWidths.at(std::size_t(section)), true, primary);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), palette().color(QPalette::Mid));
    }
};

} // namespace

void CSVTablePreview::csvCell(QPainter &painter, const QRect &cell, const QString &text, int textWidth, bool bold,
                              const QColor &color)
{
    const QFont font = MainStyle::font(10, bold ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics metrics(font);
    const QStringList lines = twoLines(text, font, textWidth);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const int height = int(lines.size()) * metrics.lineSpacing();
    // Centres the block of lines but never starts it closer than topMargin to the top. With a line
    // spacing of 13 a body row is 34 high: two lines start at (34 - 26) / 2 = 4, a single line at
    // (34 - 13) / 2 = 10.
    int y = cell.top() + std::max(topMargin, (cell.height() - height) / 2);
    for (const QString &line : lines) {
        // Unclipped: an underscore sits below the font's line at some sizes, in the cell's margin.
        painter.drawText(QRect(cell.left() + sideMargin, y, textWidth, metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

int CSVTablePreview::rowHeight()
{
    return 2 * QFontMetrics(MainStyle::font(10)).lineSpacing() + 2 * topMargin;
}

CSVTablePreview::CSVTablePreview(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_rows(new CSVTableModel(presenter, this))
    , m_table(new QTableView(this))
{
    setObjectName(QStringLiteral("csvTablePreview"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(m_table);

    // Must come before the header settings further down, because they are made on whatever
    // horizontalHeader() returns at that time.
    m_table->setHorizontalHeader(new CSVHeaderView(m_table));
    // The header has no sections until the model supplies its columns, so the per-column calls in
    // the loop below depend on this line.
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new CSVCellDelegate(m_table));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->setSortingEnabled(false);
    // Wrapping is done in twoLines, not by the view.
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->verticalHeader()->hide();
    // Every row is as tall as two lines, so thousands of rows need no measuring.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The same height as the delegate's sizeHint, so a body row has room for exactly what csvCell
    // may draw.
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight());
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Keeps the style's own minimum section size from widening a column beyond its set width.
    header->setMinimumSectionSize(1);
    for (int column = 0; column < CSVTableModel::columnCount_; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, cellWidth(column));
    }
    // The table lets the rounded tint of this widget show through.
    QPalette clear = m_table->palette();
    // Both roles have to be transparent: a solid Base or Window colour could cover the tint that
    // paintEvent draws beneath the table.
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    m_table->setPalette(clear);
    m_table->viewport()->setAutoFillBackground(false);
}

void CSVTablePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    // Follows the table's geometry, not the whole widget, so the 16-pixel side margins stay
    // untinted. The row tints are translucent and add to this one.
    rounded.addRoundedRect(QRectF(m_table->geometry()), 6, 6);
    painter.fillPath(rounded, withAlpha(Symbols::primary(this), 0.03));
}
