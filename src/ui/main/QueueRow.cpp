/*
 * Draws one queue item and passes what the user does with it to the presenter. The constructor
 * builds the child widgets once; after that setItem() stores a new copy of the item and refresh()
 * works out from the group of its state what is shown. Button clicks go out by item id and a click
 * on the row hands over the whole item, so the row changes nothing in the queue by itself. The
 * copy action is handled here, with a check mark that a timer takes back. The tinted background
 * comes from paintEvent(), which reads the same item and the selection flag.
 */
#include "ui/main/QueueRow.h"

#include "core/tools/DownloadErrorClassifier.h"
#include "ui/main/QueueDisplay.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/MiddleElidedLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using MainStyle::Tone;
using QueueDisplay::StateGroup;

namespace {

// Milliseconds from a press of the copy button until its usual icon is put back.
constexpr int kCopiedMs = 2000;

// Takes the colour by value, so the caller's own is left as it was; alpha runs from 0 (clear) to 1
// (opaque).
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

QueueRow::QueueRow(QueueListPresenter *presenter, const QueueItem &item, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_item(item)
    , m_icon(new QLabel(this))
    , m_spinner(new BusySpinner(14, this))
    , m_title(new MiddleElidedLabel(QString(), this))
    , m_badge(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_status(MainStyle::label({}, 9, Tone::Secondary, QFont::Normal, this))
    , m_error(MainStyle::label({}, 9, Tone::Primary, QFont::Normal, this))
    , m_more(MainStyle::plainButton(QStringLiteral("more"), 9, Tone::Accent, QFont::Normal, this))
    , m_quality(MainStyle::label({}, 9, Tone::Secondary, QFont::Medium, this))
    , m_cancel(control(QStringLiteral("cancel"), Symbol::XmarkCircle, Tone::Secondary))
    , m_remove(control(QStringLiteral("remove"), Symbol::MinusCircle, Tone::Secondary))
    , m_retry(control(QStringLiteral("retry"), Symbol::ArrowClockwiseCircle, Tone::Orange))
    , m_copy(control(QStringLiteral("copyAttribution"), Symbol::DocOnDoc, Tone::Secondary))
    , m_doneMark(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    auto *iconBox = new QWidget(this);
    // The box stays 16 wide whether the 13-pixel icon or the 14-pixel spinner is up, so the text
    // beside it does not shift when they swap.
    iconBox->setFixedWidth(16);
    auto *iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    iconLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    row->addWidget(iconBox, 0, Qt::AlignVCenter);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // One line: a long title gives way in its middle, whole in its tip.
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setMinimumWidth(40);
    // With its width hint ignored the title can shrink to the 40 set above; otherwise a long title
    // would ask for a wider row.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    m_badge->setFont(MainStyle::monoFont(8, QFont::Medium));
    m_badge->setTextFormat(Qt::PlainText);
    MainStyle::setTone(m_badge, Tone::Secondary);
    m_badge->setContentsMargins(4, 1, 4, 1);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(127,127,127,0.12); border-radius: 3px; }"));
    titleRow->addWidget(m_badge, 0);
    text->addLayout(titleRow);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    text->addWidget(m_progress);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(m_status);
    auto *errorRow = new QHBoxLayout;
    errorRow->setSpacing(3);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    errorRow->addWidget(m_error, 1, Qt::AlignBottom);
    m_more->setObjectName(QStringLiteral("more"));
    errorRow->addWidget(m_more, 0, Qt::AlignBottom);
    text->addLayout(errorRow);
    row->addLayout(text, 1);

    // The fixed width keeps the column's space even while its text is empty.
    m_quality->setFixedWidth(20);
    m_quality->setAlignment(Qt::AlignCenter);
    row->addWidget(m_quality, 0, Qt::AlignVCenter);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(6);
    // This order is the order on screen, and visibleControls() repeats it for the four buttons.
    // The casts give the braced list one element type, which the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_retry),
                       static_cast<QWidget *>(m_remove), static_cast<QWidget *>(m_copy),
                       static_cast<QWidget *>(m_doneMark)})
        controls->addWidget(w);
    row->addLayout(controls);
    m_doneMark->setPixmap(Symbols::pixmap(Symbol::CheckmarkCircleFill, Symbols::green(), 14, devicePixelRatioF()));
    m_copy->setToolTip(QStringLiteral("copy attribution to clipboard"));

    showCopied(false);

    // The handlers read m_item when clicked, not when connected, so they act on the item setItem()
    // stored last.
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_presenter->cancelItem(m_item.id); });
    connect(m_remove, &QToolButton::clicked, this, [this] { m_presenter->removeItem(m_item.id); });
    connect(m_retry, &QToolButton::clicked, this, [this] { m_presenter->retryItem(m_item.id); });
    connect(m_copy, &QToolButton::clicked, this, &QueueRow::copyAttribution);
    connect(m_more, &QPushButton::clicked, this, [this] { m_presenter->openHelpAt(m_faqAnchor); });
    refresh();
}

// Runs in the constructor's initialiser list, so it must not touch members that are set later; it
// needs only the widget itself as parent and for the colour. The object name it sets is what
// visibleControls() reports.
QToolButton *QueueRow::control(const QString &name, Symbol symbol, Tone tone)
{
    QToolButton *button = MainStyle::iconButton(this);
    button->setObjectName(name);
    button->setIcon(Symbols::icon(symbol, MainStyle::color(this, tone), 14, this));
    button->setIconSize(QSize(14, 14));
    return button;
}

void QueueRow::setItem(const QueueItem &item, bool selected)
{
    m_item = item;
    m_selected = selected;
    refresh();
}

QStringList QueueRow::visibleControls() const
{
    QStringList names;
    // isHidden() gives the button's own setting from refresh(), whereas isVisible() would be false
    // for all of them until the window is on screen.
    for (const QToolButton *b : {m_cancel, m_retry, m_remove, m_copy}) {
        if (!b->isHidden())
            names.append(b->objectName());
    }
    return names;
}

void QueueRow::refresh()
{
    const StateGroup group = QueueDisplay::groupOf(m_item.state);
    const bool running = group == StateGroup::Running;
    const bool fetching = m_item.state.kind() == DownloadState::Kind::FetchingMetadata;
    const bool failed = group == StateGroup::Failed;

    // The spinner and the icon share one box, so just one of them is shown at a time.
    m_spinner->setVisible(fetching);
    m_icon->setVisible(!fetching);
    // A progress tick leaves the group as it was: the icons are drawn again only when it moves.
    if (!m_shownGroup || *m_shownGroup != group) {
        // The value is empty before the first refresh(), so the constructor's call draws the icons
        // whatever the group.
        m_shownGroup = group;
        // The clock in the faintest tone stands for a group that none of the branches below picks
        // out, such as Waiting.
        Symbol symbol = Symbol::Clock;
        QColor color = MainStyle::color(this, Tone::Tertiary);
        if (running) {
            symbol = Symbol::ArrowDownCircleFill;
            color = MainStyle::color(this, Tone::Accent);
        } else if (group == StateGroup::Finished) {
            symbol = Symbol::CheckmarkCircleFill;
            color = Symbols::green();
        } else if (failed) {
            symbol = Symbol::ExclamationTriangleFill;
            color = Symbols::orange();
        }
        m_icon->setPixmap(Symbols::pixmap(symbol, color, 13, devicePixelRatioF()));
        // A waiting row's remove reads "minus", a failed row's "xmark".
        m_remove->setIcon(Symbols::icon(failed ? Symbol::XmarkCircle : Symbol::MinusCircle,
                                        MainStyle::color(this, Tone::Secondary), 14, this));
        m_title->setFont(MainStyle::font(11, running ? QFont::Medium : QFont::Normal));
        MainStyle::setTone(m_title, group == StateGroup::Finished ? Tone::Secondary : Tone::Primary);
        setCursor(group == StateGroup::Finished ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    m_title->setFullText(QueueDisplay::rowTitle(m_item));
    m_badge->setText(m_item.tag);
    m_badge->setVisible(!m_item.tag.isEmpty());

    m_progress->setVisible(running);
    // Rounded first, then held to the bar's range: 41.6 shows as 42, 100.7 becomes 101 and then
    // 100, and -1 becomes 0. QProgressBar ignores a value outside its range, so without the clamp
    // the bar would stay where it was.
    m_progress->setValue(qBound(0, qRound(m_item.progress), 100));
    m_status->setText(m_item.statusMessage);
    m_status->setVisible(running || group == StateGroup::Waiting);

    if (failed) {
        const DownloadErrorInfo info = explainDownloadError(m_item.state.errorMessage(), m_item.state.toolWords());
        m_error->setText(info.message);
        // Kept in a member because the "more" button reads it later, when it is clicked.
        m_faqAnchor = info.faqAnchor;
    }
    m_error->setVisible(failed);
    // An error without a help entry has an empty anchor and gets no link. The test of failed is
    // needed too, as the anchor is not cleared when the item leaves the failed state.
    m_more->setVisible(failed && !m_faqAnchor.isEmpty());

    m_quality->setText(m_item.quality == QualityChoice::Highest ? QStringLiteral("HQ") : QString());

    // A direct image download runs beside the queue and cannot be stopped from here.
    m_cancel->setVisible(running && m_presenter->canCancel(m_item.id));
    m_remove->setVisible(group == StateGroup::Waiting || failed);
    // A waiting item is taken off the list; a failed one is dismissed, next to its retry.
    m_remove->setIcon(Symbols::icon(failed ? Symbol::XmarkCircle : Symbol::MinusCircle,
                                    MainStyle::color(this, Tone::Secondary), 14, this));
    m_retry->setVisible(failed);
    m_copy->setVisible(group == StateGroup::Finished);
    m_doneMark->setVisible(group == StateGroup::Finished);
    // The row's own background depends on the group and the selection, and changes to the child
    // widgets alone would not repaint it.
    update();
}

void QueueRow::showCopied(bool copied)
{
    m_copiedAttribution = copied;
    m_copy->setIcon(copied ? Symbols::icon(Symbol::Checkmark, Symbols::green(), 14, this)
                           : Symbols::icon(Symbol::DocOnDoc, MainStyle::color(this, Tone::Secondary), 14, this));
}

// Builds the text from the item as it is at the press, then swaps the icon through showCopied(),
// which keeps the flag and the icon in step.
void QueueRow::copyAttribution()
{
    QGuiApplication::clipboard()->setText(QueueDisplay::attributionText(m_item));
    showCopied(true);
    // Each press schedules its own reset; an earlier press's reset may end a later check mark.
    QTimer::singleShot(kCopiedMs, this, [this] { showCopied(false); });
}

void QueueRow::paintEvent(QPaintEvent *)
{
    const StateGroup group = QueueDisplay::groupOf(m_item.state);
    QColor background;
    // The state goes before the selection: a selected row that failed is orange at 0.08, not
    // accent, and the selection shows only on rows neither running nor failed.
    if (group == StateGroup::Running)
        background = withAlpha(MainStyle::color(this, Tone::Accent), 0.05);
    else if (group == StateGroup::Failed)
        background = withAlpha(Symbols::orange(), 0.08);
    else if (m_selected)
        background = withAlpha(MainStyle::color(this, Tone::Accent), 0.08);
    // A default QColor is invalid, so a row that matched no case above paints no background.
    if (!background.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(path, background);
}

void QueueRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the row and let go outside it selects nothing. Clicks on the
    // enabled buttons are taken by the buttons and do not count as clicks on the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_presenter->selectQueueItem(m_item);
    QWidget::mouseReleaseEvent(event);
}
