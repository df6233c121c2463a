/*
 * Shows the link check in a dialog: a header, a line counting dead links, and a list painted by a
 * delegate. The rows follow the presenter through LinkVerifyRows, while the header and the
 * dead-link line are set by refresh(), which runs once at the end of the constructor and again on
 * the presenter's signals. The sheet reads the presenter and starts or stops nothing in it.
 */
#include "ui/report/LinkVerifySheet.h"

#include "core/report/LinkVerify.h"
#include "ui/report/LinkVerifyRows.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using MainStyle::Tone;
using Status = ProjectAnalysis::LinkVerifyResult::Status;

namespace {

constexpr int rowSide = 16;
constexpr int rowPadding = 6;
constexpr int dotSize = 7;
constexpr int gap = 10;

// Colours both the dot and the status word. Checking and Unknown share the secondary text colour,
// so only Live and Dead stand out.
QColor statusColor(Status status, const QWidget *on)
{
    switch (status) {
    case Status::Live:
        return Symbols::green();
    case Status::Dead:
        return QColor(0xff, 0x3b, 0x30);
    case Status::Checking:
    case Status::Unknown:
        break;
    }
    return Symbols::secondary(on);
}

// A row: the status dot, the title over the address, the status label at the right, and a rule
// under it indented past the dot.
class LinkRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Places the dot at the left and the status word at the right first; the title and address
    // then get the width that remains between them.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *on = option.widget;
        const auto status = static_cast<Status>(index.data(LinkVerifyRows::StatusRole).toInt());
        const QColor color = statusColor(status, on);
        const QRect r = option.rect;
        const QFont titleFont = MainStyle::font(11, QFont::Medium);
        const QFont urlFont = MainStyle::font(10);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics urlMetrics(urlFont);
        const QString statusText = index.data(LinkVerifyRows::StatusTextRole).toString();

        // The view paints its other rows with the same painter, so pen, brush, font and hint must
        // be put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The lowest pixel line belongs to the rule, so the content is centred in the height less
        // one: a row 41 high starting at 0 has its middle at 20.
        const int middle = r.top() + (r.height() - 1) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(QRectF(r.left() + rowSide, middle - dotSize / 2.0, dotSize, dotSize));

        painter->setFont(urlFont);
        const int statusWidth = urlMetrics.horizontalAdvance(statusText);
        // right() is the last pixel inside the row. In a row 440 wide starting at 0, a word 40
        // wide begins at 439 - 16 - 40 = 383.
        const int statusLeft = r.right() - rowSide - statusWidth;
        painter->setPen(color);
        painter->drawText(QRect(statusLeft, r.top(), statusWidth + 1, r.height() - 1), Qt::AlignVCenter | Qt::AlignLeft,
                          statusText);

        const int textLeft = r.left() + rowSide + dotSize + gap;
        // With the word at 383, the text starts at 16 + 7 + 10 = 33 and gets 383 - 10 - 33 = 340
        // pixels. The floor of 0 keeps a very narrow row from asking for a negative width.
        const int textWidth = std::max(0, statusLeft - gap - textLeft);
        // Both lines are centred as one block: heights of 14 and 12 make 28, so with the middle at
        // 20 the title starts at 6, which equals rowPadding.
        const int block = titleMetrics.height() + 2 + urlMetrics.height();
        const int textTop = middle - block / 2;
        painter->setFont(titleFont);
        painter->setPen(Symbols::primary(on));
        painter->drawText(QRect(textLeft, textTop, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
        painter->setFont(urlFont);
        painter->setPen(Symbols::secondary(on));
        painter->drawText(QRect(textLeft, textTop + titleMetrics.height() + 2, textWidth, urlMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          urlMetrics.elidedText(index.data(LinkVerifyRows::UrlRole).toString(), Qt::ElideRight, textWidth));

        // Drawn on the pixel line that the centring above leaves free.
        painter->fillRect(QRect(r.left() + 32, r.bottom(), r.width() - 32, 1), on ? on->palette().color(QPalette::Mid)
                                                                                   : QColor(Qt::lightGray));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Must use the same fonts and 2-pixel gap as paint(). Lines of 14 and 12 give 28 + 12 + 1
        // = 41, the last pixel being the rule's.
        const int block = QFontMetrics(MainStyle::font(11, QFont::Medium)).height() + 2
                          + QFontMetrics(MainStyle::font(10)).height();
        return {440, block + 2 * rowPadding + 1};
    }
};

} // namespace

LinkVerifySheet::LinkVerifySheet(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
    , m_rowsModel(new LinkVerifyRows(presenter, this))
{
    setObjectName(QStringLiteral("linkVerifySheet"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(440, 300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    m_title = MainStyle::label(QString(), 15, Tone::Primary, QFont::DemiBold, this);
    header->addWidget(m_title);
    header->addStretch();
    m_done = new QPushButton(QStringLiteral("done"), this);
    // A button in a dialog is auto-default unless told otherwise, and Enter would then close the
    // sheet.
    m_done->setAutoDefault(false);
    header->addWidget(m_done);
    column->addLayout(header);
    column->addWidget(MainStyle::divider(this));

    // Icon and text share one container, so refresh() hides both, and their margin, with a single
    // call.
    m_deadLine = new QWidget(this);
    auto *dead = new QHBoxLayout(m_deadLine);
    dead->setContentsMargins(16, 10, 16, 0);
    dead->setSpacing(6);
    auto *icon = new QLabel(m_deadLine);
    icon->setPixmap(Symbols::pixmap(Symbol::ExclamationTriangleFill, Symbols::orange(), 11, devicePixelRatioF()));
    dead->addWidget(icon);
    m_deadText = MainStyle::label(QString(), 11, Tone::Orange, QFont::Medium, m_deadLine);
    dead->addWidget(m_deadText);
    dead->addStretch();
    column->addWidget(m_deadLine);

    m_rows = new QListView(this);
    m_rows->setModel(m_rowsModel);
    // The view does not take ownership of a delegate; being its parent is what deletes it.
    m_rows->setItemDelegate(new LinkRowDelegate(m_rows));
    // Holds because sizeHint() ignores the index; a row with a height of its own would need this
    // removed.
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette clear = m_rows->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_rows->setPalette(clear);
    column->addWidget(m_rows, 1);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(presenter, &ProjectAnalysisPresenter::verifyingChanged, this, &LinkVerifySheet::refresh);
    // verifyResultChanged is left to the rows model: one answer does not alter the header, and the
    // dead count stays hidden while a check runs.
    connect(presenter, &ProjectAnalysisPresenter::verifyResultsChanged, this, &LinkVerifySheet::refresh);
    refresh();
}

// Derives everything from the presenter's present state, so it may be called at any time and in
// any order of signals.
void LinkVerifySheet::refresh()
{
    const bool verifying = m_presenter->isVerifying();
    m_title->setText(verifying ? QStringLiteral("checking links...") : QStringLiteral("link check results"));
    const qsizetype dead = ProjectAnalysis::deadLinkCount(m_presenter->verifyResults());
    m_deadText->setText(ProjectAnalysis::deadLinkLine(dead));
    // Only once every answer is in: a count that still grows would be no finding.
    m_deadLine->setVisible(!verifying && dead > 0);
}
