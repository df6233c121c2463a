/*
 * Supplies the small widgets and layouts that settings panes share, taking fonts and text tones
 * from MainStyle. The widget makers hand their parent on to what they build, while the row makers
 * return a bare layout that the caller still has to place. A status is built once and then updated
 * through its display function, which changes symbol, colour and word in one go.
 */
#include "ui/settings/PaneParts.h"

#include "ui/widgets/MainStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace PaneParts {

StatusLabel::StatusLabel(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(MainStyle::label(QString(), 12, Tone::Primary, QFont::Normal, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_icon);
    row->addWidget(m_text);
    m_text->setObjectName(QStringLiteral("statusText"));
}

// Until the first call both labels are empty. The pixmap is drawn for the device pixel ratio at
// the time of the call, so it is only redrawn for another ratio when this runs again.
void StatusLabel::display(bool good, const QString &text)
{
    // The platform's red and green of a status: checkmark for good, cross for bad.
    const QColor color = good ? Symbols::green() : QColor(0xff, 0x3b, 0x30);
    m_icon->setPixmap(
        Symbols::pixmap(good ? Symbol::CheckmarkCircleFill : Symbol::XmarkCircle, color, 14, devicePixelRatioF()));
    m_text->setText(text);
    // Starts from the label's current palette so that only the text colour changes.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
}

QFrame *group(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QLabel *sectionHeader(const QString &text, QWidget *parent)
{
    return MainStyle::label(text, 10, Tone::Tertiary, QFont::Normal, parent);
}

QPushButton *bordered(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(MainStyle::font(11));
    button->setObjectName(QLatin1String(name));
    return button;
}

// The text column takes the stretch of 1, which pushes the trailing widget to the right edge. The
// returned layout has no parent: the caller must add it to a layout of its own.
QHBoxLayout *titledRow(QLabel *title, QLabel *explanation, QWidget *trailing)
{
    auto *row = new QHBoxLayout;
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(title);
    column->addWidget(explanation);
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

QHBoxLayout *titledRow(const QString &title, const QString &explanation, QWidget *trailing, QWidget *parent)
{
    QLabel *line = MainStyle::wrappedLabel(explanation, 11, Tone::Secondary, QFont::Normal, parent);
    return titledRow(MainStyle::label(title, 13, Tone::Primary, QFont::Normal, parent), line, trailing);
}

StatusLabel *statusLabel(const char *name, QWidget *parent)
{
    // The name goes on the outer widget; the word inside keeps the name "statusText" in each
    // status label.
    auto *label = new StatusLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void setStatus(StatusLabel *label, bool good, const QString &goodText, const QString &badText)
{
    label->display(good, good ? goodText : badText);
}

} // namespace PaneParts
