/*
 * Builds fonts, colours and ready-styled labels, buttons and rules, so that widgets share one
 * look. Labels and the plain text button get their font from font() and their colour from
 * setTone(), which asks color() for the tone and writes it into the widget's palette. A new widget
 * belongs to the parent it was given; without one the caller has to place or delete it. Text
 * measured here fits only a widget that uses the same font.
 */
#include "ui/widgets/MainStyle.h"

#include "ui/widgets/Symbols.h"
#include "ui/widgets/WrappedLabel.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace MainStyle {

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont monoFont(int pixelSize, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QColor color(const QWidget *w, Tone tone)
{
    switch (tone) {
    case Tone::Primary:
        return Symbols::primary(w);
    case Tone::Secondary:
        return Symbols::secondary(w);
    case Tone::Tertiary:
        return Symbols::tertiary(w);
    case Tone::Accent:
        return Symbols::accent(w);
    case Tone::Green:
        return Symbols::green();
    case Tone::Orange:
        return Symbols::orange();
    }
    return Symbols::primary(w);
}

void setTone(QWidget *w, Tone tone)
{
    // The colour is worked out from the application palette, so a widget's own earlier tone
    // cannot feed into the next one.
    const QColor c = color(nullptr, tone);
    QPalette pal = w->palette();
    // The disabled group is left out, so a disabled widget keeps the colour its palette already
    // had for that state.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, c);
        pal.setColor(group, QPalette::ButtonText, c);
        pal.setColor(group, QPalette::Text, c);
    }
    w->setPalette(pal);
}

namespace {

QLabel *dressed(QLabel *l, int pixelSize, Tone tone, QFont::Weight weight)
{
    l->setTextFormat(Qt::PlainText);
    l->setFont(font(pixelSize, weight));
    setTone(l, tone);
    return l;
}

} // namespace

QLabel *label(const QString &text, int pixelSize, Tone tone, QFont::Weight weight, QWidget *parent)
{
    return dressed(new QLabel(text, parent), pixelSize, tone, weight);
}

QLabel *wrappedLabel(const QString &text, int pixelSize, Tone tone, QFont::Weight weight, QWidget *parent)
{
    return dressed(new WrappedLabel(text, parent), pixelSize, tone, weight);
}

int lineInkHeight(const QFontMetrics &metrics)
{
    // The rectangle is relative to the baseline and its bottom() is the last row inside it, so one
    // more gives the number of rows from the baseline down. With an ascent of 10, a height of 13
    // and a bottom of 3, the line needs 10 + 4 = 14.
    const int below = metrics.tightBoundingRect(QStringLiteral("_gjpqy")).bottom() + 1;
    return std::max(metrics.height(), metrics.ascent() + below);
}

QString wrappedLines(const QString &text, const QFont &font, int width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set first: only then is it known how much text the line holds.
        line.setLineWidth(width);
        // On the last allowed line all the remaining text is elided as one piece, so it gets the
        // "…" only when it is too wide. With `lines` at 1 that is the first line, and the whole
        // text goes through here.
        if (shown.size() + 1 == lines) {
            const QString rest = text.mid(line.textStart());
            shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // The blank at a break still belongs to the line before it, so it is trimmed off.
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown.join(u'\n');
}

QString plainToolTip(const QString &text)
{
    // The conversion escapes markup characters. Empty text is returned as it is, because its
    // converted form would no longer be empty and Qt shows no tool tip only for an empty one.
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QPushButton *plainButton(const QString &text, int pixelSize, Tone tone, QFont::Weight weight, QWidget *parent)
{
    // "&" is shown as itself, never taken for a keyboard mnemonic.
    auto *b = new QPushButton(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")), parent);
    b->setFlat(true);
    // Never a dialog's default: Return in a dialog's text field must not press a link-like
    // "cancel" that happens to follow the field.
    b->setAutoDefault(false);
    b->setFont(font(pixelSize, weight));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0px; }"));
    setTone(b, tone);
    return b;
}

QToolButton *iconButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0px; }"));
    return b;
}

QPushButton *prominentButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setDefault(false);
    b->setAutoDefault(false);
    b->setFont(font(13, QFont::Medium));
    b->setMinimumHeight(28);
    b->setCursor(Qt::PointingHandCursor);
    // Unlike in plainButton, the sheet names the text colour itself, so a setTone() on this button
    // would not show.
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
        " border-radius: 6px; padding: 4px 14px; }"
        "QPushButton:disabled { background: palette(mid); color: palette(window); }"
        "QPushButton:pressed { background: palette(dark); }"));
    return b;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    // A plain frame line is drawn in the foreground colour, which the sheet sets here.
    line->setStyleSheet(QStringLiteral("color: palette(mid)"));
    return line;
}

} // namespace MainStyle
