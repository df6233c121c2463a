/*
 * Builds the small widgets of the statistics window from labels and layouts, with fonts and tones
 * taken from MainStyle. The box, badge and row builders each return one container that owns its
 * labels, so deleting the container deletes them too. Labels that show figures carry fixed object
 * names, by which a caller can find them later. FadingLabel paints its own text instead, and
 * decides at each paint whether it fits.
 */
#include "ui/stats/StatsParts.h"

#include "ui/widgets/MainStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace StatsParts {

QLabel *heading(const QString &text, QWidget *parent)
{
    return MainStyle::label(text, 12, Tone::Secondary, QFont::DemiBold, parent);
}

QWidget *statBox(const QString &label, const QString &value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *shown = MainStyle::label(value, 24, Tone::Primary, QFont::DemiBold, box);
    shown->setObjectName(QStringLiteral("value"));
    shown->setAlignment(Qt::AlignHCenter);
    QLabel *caption = MainStyle::wrappedLabel(label, 10, Tone::Secondary, QFont::Normal, box);
    caption->setObjectName(QStringLiteral("label"));
    // Top alignment keeps a one-line caption directly under its value when the layout gives it
    // more height than it needs.
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Two lines at most, with the room their descenders take.
    caption->setMaximumHeight(
        QFontMetrics(caption->font()).boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("_gjpqy\n_gjpqy")).height());
    column->addWidget(shown);
    column->addWidget(caption);
    return box;
}

QWidget *typeBadge(const QString &label, qint64 count, const QColor &bg, QWidget *parent)
{
    auto *badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("badge.") + label);
    auto *column = new QVBoxLayout(badge);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *tag = new QLabel(label, badge);
    tag->setTextFormat(Qt::PlainText);
    tag->setFont(MainStyle::font(9, QFont::DemiBold));
    // The fill is the badge colour at alpha 38 of 255, about 15 percent, behind text in the same
    // colour at full strength. An alpha in bg itself has no effect, since only its red, green and
    // blue are read.
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 38); border-radius: 3px;"
                                      " padding: 2px 6px; }")
                           .arg(bg.name())
                           .arg(bg.red())
                           .arg(bg.green())
                           .arg(bg.blue()));
    QLabel *number = MainStyle::label(QString::number(count), 15, Tone::Primary, QFont::DemiBold, badge);
    number->setObjectName(QStringLiteral("count"));
    column->addWidget(tag, 0, Qt::AlignLeft);
    column->addWidget(number, 0, Qt::AlignLeft);
    return badge;
}

QWidget *countRow(const QString &name, qint64 count, bool dimName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Starts empty and gets its text only once the format is plain, so that markup in a name is
    // shown as typed.
    QLabel *shownName = MainStyle::label(QString(), 11, dimName ? Tone::Tertiary : Tone::Primary, QFont::Normal, row);
    shownName->setObjectName(QStringLiteral("name"));
    shownName->setTextFormat(Qt::PlainText);
    shownName->setMinimumWidth(0);
    // Ignored makes the layout disregard the text's natural width, so a long name cannot widen the
    // row; with its stretch of 1 it takes what the count leaves.
    shownName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Cut to the width the row gives it, and shown whole in its tip.
    shownName->setText(name);
    shownName->setToolTip(MainStyle::plainToolTip(name));
    QLabel *number = new QLabel(QString::number(count), row);
    number->setObjectName(QStringLiteral("count"));
    number->setFont(MainStyle::monoFont(11));
    MainStyle::setTone(number, Tone::Secondary);
    line->addWidget(shownName, 1);
    line->addWidget(number, 0, Qt::AlignRight);
    return row;
}

FadingLabel::FadingLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(MainStyle::plainToolTip(text));
}

QSize FadingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), MainStyle::lineInkHeight(metrics)};
}

QSize FadingLabel::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the label below its text's width, which is when paintEvent()
    // fades it.
    return {0, MainStyle::lineInkHeight(QFontMetrics(font()))};
}

void FadingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::WindowText);
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(m_text) <= width()) {
        painter.setPen(colour);
    } else {
        // The gradient spans the widget, not the text: a 200-pixel text in a 150-pixel widget is
        // solid up to 120 and gone at 150.
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0.0, colour);
        fade.setColorAt(0.8, colour);
        QColor clear = colour;
        clear.setAlpha(0);
        fade.setColorAt(1.0, clear);
        // Text is drawn with the pen's brush, so the letters themselves fade and whatever lies
        // behind the widget shows through.
        painter.setPen(QPen(QBrush(fade), 1));
    }
    // From the top, so that what reaches below the font's height stays inside the widget.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
}

} // namespace StatsParts
