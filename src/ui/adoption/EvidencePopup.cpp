/*
 * Lays out an item's evidence once, in the constructor, from what BatchRowRules works out: a
 * heading, the file name, one widget for each evidence line and, when there is one, a title line.
 * After that the popup only reacts to being pressed and hidden. A press outside closes it first
 * and then emits pressedOutside, so the owner hears closed, sent from hideEvent, before it hears
 * where the press landed.
 */
#include "ui/adoption/EvidencePopup.h"

#include "ui/adoption/BatchPalette.h"
#include "ui/widgets/MainStyle.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    MainStyle::setTone(line, Tone::Tertiary);
    return line;
}

QLabel *line(const QString &text, BatchTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text shows markup in a title or address literally instead of rendering it.
    label->setTextFormat(Qt::PlainText);
    label->setFont(MainStyle::font(10));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, BatchPalette::color(tone, parent));
    label->setPalette(palette);
    return label;
}

// At most two lines of `text` in `label`'s width, the rest elided.
void wrapInTwoLines(QLabel *label, int width)
{
    label->setWordWrap(true);
    // The caller must set the label's font first, because the height limit is derived from it.
    const QFontMetrics metrics(label->font());
    // With a line spacing of 14 the label may grow to 30 pixels.
    label->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    label->setFixedWidth(width);
}

} // namespace

EvidencePopup::EvidencePopup(const BatchItem &item, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_itemId(item.id)
{
    // Without this Qt would replay the closing press to the widget underneath, which would then
    // act on it in addition to the owner's answer to pressedOutside.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(360);
    // The 12 pixel margins on both sides leave 336 pixels for text.
    const int inner = 360 - 24;
    const BatchRowRules::Evidence shown = BatchRowRules::evidence(item);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(MainStyle::label(shown.title, 12, Tone::Primary, QFont::DemiBold, this));
    auto *name = new QLabel(shown.filename, this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(MainStyle::monoFont(10));
    MainStyle::setTone(name, Tone::Secondary);
    wrapInTwoLines(name, inner);
    column->addWidget(name);
    column->addWidget(divider(this));

    auto *facts = new QVBoxLayout;
    facts->setSpacing(4);
    for (const BatchRowRules::EvidenceLine &fact : shown.lines) {
        switch (fact.kind) {
        case BatchRowRules::EvidenceLine::Kind::Text: {
            QLabel *label = line(fact.text, fact.tone, this);
            label->setWordWrap(true);
            facts->addWidget(label);
            break;
        }
        case BatchRowRules::EvidenceLine::Kind::EmbeddedSource: {
            QLabel *label = line(fact.text, fact.tone, this);
            label->setToolTip(MainStyle::plainToolTip(fact.tip));
            facts->addWidget(label);
            break;
        }
        case BatchRowRules::EvidenceLine::Kind::OpenSource: {
            m_openSource = MainStyle::plainButton(fact.text, 10, Tone::Accent, QFont::Normal, this);
            // Relies on the rules giving an address whenever they give an OpenSource line. The
            // click handler keeps its own copy, since the evidence is gone once the constructor
            // returns.
            const QUrl address = *shown.sourceAddress;
            connect(m_openSource, &QPushButton::clicked, this, [address] {
                // Only web pages go to the desktop; any other scheme could start a program.
                if (BatchRowRules::opensInBrowser(address))
                    QDesktopServices::openUrl(address);
            });
            facts->addWidget(m_openSource, 0, Qt::AlignLeft);
            break;
        }
        }
    }
    column->addLayout(facts);
    if (!shown.titleLine.isEmpty()) {
        column->addWidget(divider(this));
        QLabel *title = line(shown.titleLine, BatchTone::Primary, this);
        wrapInTwoLines(title, inner);
        column->addWidget(title);
    }
    column->addStretch(1);
}

void EvidencePopup::mousePressEvent(QMouseEvent *event)
{
    // An open popup also receives presses that land outside its frame, so the position decides
    // here.
    if (!rect().contains(event->position().toPoint())) {
        const QPoint at = event->globalPosition().toPoint();
        close();
        Q_EMIT pressedOutside(at);
        return;
    }
    QFrame::mousePressEvent(event);
}

void EvidencePopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Sent for a hide from close() as well as for one the popup did not start itself.
    Q_EMIT closed(m_itemId);
}
