/*
 * Paints a flat button as a word with a chevron and offers its alternatives in a menu built anew
 * at each click. Choosing an entry only emits entryChosen; the title stays as it is until the
 * owner answers with setPill.
 */
#include "ui/main/DownloadPill.h"

#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int kChevron = 7;
constexpr int kGap = 4; // a blank's width between the word and its chevron

} // namespace

DownloadPill::DownloadPill(QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(MainStyle::monoFont(13));
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this, &DownloadPill::popUpMenu);
}

void DownloadPill::setPill(const QString &title, const QStringList &entries)
{
    // Stored before the early return, so a new list under an unchanged title still reaches the
    // next menu. The entries are not painted, so they need no update.
    m_entries = entries;
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize DownloadPill::sizeHint() const
{
    if (m_title.isEmpty())
        return {60, 18};
    const QFontMetrics metrics(font());
    // Has to agree with paintEvent: a word 50 pixels wide asks for 50 + 4 + 7 + 4 = 65, the text
    // starts at 2, and the chevron covers 55 to 61.
    return {metrics.horizontalAdvance(m_title) + kGap + kChevron + 4, metrics.height() + 2};
}

void DownloadPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor color = MainStyle::color(this, isEnabled() ? MainStyle::Tone::Accent : MainStyle::Tone::Secondary);
    p.setPen(color);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_title);
    const QRect textRect(2, 0, textWidth, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    const QPixmap chevron = Symbols::pixmap(Symbol::ChevronDown, color, kChevron, devicePixelRatioF());
    p.drawPixmap(textRect.right() + kGap, (height() - kChevron) / 2 + 1, chevron);
    if (hasFocus()) {
        p.setPen(QPen(color, 1, Qt::DotLine));
        p.drawLine(textRect.bottomLeft(), textRect.bottomRight());
    }
}

void DownloadPill::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void DownloadPill::popUpMenu()
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise one more
    // would stay with the pill after each click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda copies the entry, since setPill may replace m_entries while the menu is open.
    for (const QString &entry : m_entries) {
        // No entry carries a check mark: the pill already shows the choice.
        menu->addAction(entry, this, [this, entry] { Q_EMIT entryChosen(entry); });
    }
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}
