/*
 * Shows search results in a raised, fixed-width frame that holds one list view. Setting the
 * entries refills the model and then sizes the frame to their number; the view asks the delegate
 * to paint each row, and the delegate reads everything it draws through the model's roles. A click
 * travels back the other way: the row's index is turned into its entry, which is sent out as a
 * signal. Row height, layout margins and panel height depend on each other, so a change to one
 * must be carried to the others.
 */
#include "ui/widgets/SearchResultPanel.h"

#include "ui/widgets/MainStyle.h"
#include "ui/widgets/OriginalSourceEditorPresenter.h"
#include "ui/widgets/SearchResultListModel.h"

#include <QGraphicsDropShadowEffect>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

constexpr int RowHeight = 36;
constexpr int PanelWidth = 290;

QColor faded(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// One entry: label over description on the left, the score dot on the right, a divider below.
class ResultRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height is the same whatever the row holds; the uniform item sizes and the panel's
        // height both count on it.
        return {PanelWidth, RowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QWidget *>(option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, faded(MainStyle::color(view, Tone::Primary), 0.05));
        const QRect content = option.rect.adjusted(8, 4, -8, -4);
        // The text gives up room only when there is a dot. In a row 290 wide starting at 0 the
        // content ends at 281; a dot then starts at 274 and the text ends at 268, 6 short of it.
        int textRight = content.right();
        const QVariant score = index.data(SearchResultListModel::ScoreRole);
        if (score.isValid()) {
            const auto [tone, opacity] = OriginalSourceEditorPresenter::scoreDot(score.toInt());
            const QRectF dot(content.right() - 7, content.center().y() - 3.5, 7, 7);
            painter->setPen(Qt::NoPen);
            painter->setBrush(faded(MainStyle::color(view, tone), opacity));
            painter->drawEllipse(dot);
            textRight = int(dot.left()) - 6;
        }
        const QString label = index.data(Qt::DisplayRole).toString();
        const QString description = index.data(SearchResultListModel::DescriptionRole).toString();
        const QFont labelFont = MainStyle::font(11, QFont::DemiBold);
        const QFont descriptionFont = MainStyle::font(10);
        QRect text(content.left(), content.top(), textRight - content.left(), content.height());
        painter->setPen(MainStyle::color(view, Tone::Primary));
        painter->setFont(labelFont);
        const int labelHeight = QFontMetrics(labelFont).height();
        const int descriptionHeight = QFontMetrics(descriptionFont).height();
        // Label and description are centred as one block. In a 36-high row the content is 28 high:
        // font heights of 14 and 12 with the gap of 2 fill it exactly, while a label of 14 alone
        // starts 7 lower.
        const int total = description.isEmpty() ? labelHeight : labelHeight + 2 + descriptionHeight;
        int y = text.top() + (text.height() - total) / 2;
        painter->drawText(QRect(text.left(), y, text.width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(labelFont).elidedText(label, Qt::ElideRight, text.width()));
        if (!description.isEmpty()) {
            y += labelHeight + 2;
            painter->setFont(descriptionFont);
            painter->setPen(MainStyle::color(view, Tone::Secondary));
            painter->drawText(QRect(text.left(), y, text.width(), descriptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(descriptionFont).elidedText(description, Qt::ElideRight, text.width()));
        }
        painter->setPen(faded(MainStyle::color(view, Tone::Primary), 0.1));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

SearchResultPanel::SearchResultPanel(QWidget *parent)
    : QFrame(parent)
    , m_model(new SearchResultListModel(this))
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("searchResults"));
    setFixedWidth(PanelWidth);
    const QColor border = faded(MainStyle::color(this, Tone::Primary), 0.2);
    // The id selector confines border and background to this frame; a bare rule would reach the
    // child widgets too. The border colour is written in as numbers and so stays as it was at
    // construction, whereas the background is looked up in the palette.
    setStyleSheet(QStringLiteral("#searchResults { background: palette(base); border: 1px solid rgba(%1, %2, %3, %4); "
                                 "border-radius: 6px; }")
                      .arg(border.red())
                      .arg(border.green())
                      .arg(border.blue())
                      .arg(border.alphaF()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    // An alpha of 38 out of 255 makes the shadow about 15 percent opaque.
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    // The border takes one point on each side and the margins one more above and below: the 4 of
    // "36 a row plus 4", so rows that fit the panel never bring up a scroll bar.
    column->setContentsMargins(0, 1, 0, 1);
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new ResultRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    // Clicks are still reported without selection; no row stays highlighted after one.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setAccessibleName(QStringLiteral("search results"));
    column->addWidget(m_list);
    // entry() returns a copy, so a receiver may refill the list while handling the signal without
    // losing the entry it was given.
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT picked(m_model->entry(index.row())); });
}

void SearchResultPanel::setEntries(const QList<WikidataSearchResult> &entries, const QHash<QString, int> &scores)
{
    // Six rows make 6 x 36 + 4 = 220, the greatest height; from the seventh on the list scrolls.
    m_model->setEntries(entries, scores);
    setFixedHeight(OriginalSourceEditorPresenter::resultPanelHeight(int(entries.size())));
}
