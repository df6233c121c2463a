/*
 * Builds the help page's widgets from the wording in HelpTexts and the fonts and tones of
 * MainStyle. Each block is a plain widget that gets its layout from column() and is then filled
 * top to bottom; its parts are children of the block, so deleting the block deletes them too.
 * Anchors leave through a callback that runs while the block is being built, and the one part that
 * reacts to the user is the notices disclosure, whose state lives in its button's checked flag.
 */
#include "ui/help/HelpBlocks.h"

#include "ui/help/HelpTexts.h"
#include "ui/widgets/MainStyle.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace HelpBlocks {

namespace {

// A title line over its wrapping explanation, as both entry sections set them.
void addEntry(QVBoxLayout *column, QLabel *title, const QString &text, bool first)
{
    // The 4 adds to the column's own spacing: in a column of 6, entries stand 10 apart while a
    // title stays 6 above its text. The first entry goes without, as the heading already leaves
    // its gap.
    if (!first)
        column->addSpacing(4);
    column->addWidget(title);
    column->addWidget(body(text, title->parentWidget()));
}

} // namespace

QLabel *heading(const QString &text, QWidget *parent)
{
    return MainStyle::label(text, 15, Tone::Primary, QFont::Bold, parent);
}

QLabel *body(const QString &text, QWidget *parent)
{
    QLabel *label = MainStyle::label(text, 12, Tone::Secondary, QFont::Normal, parent);
    label->setWordWrap(true);
    // Lets the reader select and copy the text, such as an error explanation.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QVBoxLayout *column(QWidget *owner, int spacing)
{
    // Passing the owner installs the layout on it, so the owner must not have a layout yet.
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Not aligned to the top: an aligned layout stops at its preferred height, which for wrapped
    // paragraphs is that of a wider page, and cuts their last lines.
    return layout;
}

QWidget *tintedBox(double opacity, int padding, int spacing, QWidget *parent)
{
    auto *box = new QWidget(parent);
    // The name ties the style rule to this box alone; without the selector, widgets inside it
    // would take on the fill and the rounded corners too.
    box->setObjectName(QStringLiteral("helpTintedBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    QColor fill = MainStyle::color(nullptr, Tone::Primary);
    // Replaces the colour's alpha, so opacity runs from 0 to 1. HexArgb below keeps it in the
    // style sheet: white at 0.5 becomes #80ffffff, where the default name would drop the alpha.
    fill.setAlphaF(float(opacity));
    box->setStyleSheet(QStringLiteral("#helpTintedBox { background-color: %1; border-radius: 6px; }")
                           .arg(fill.name(QColor::HexArgb)));
    QVBoxLayout *layout = column(box, spacing);
    // Has to follow column(), which sets the margins to zero.
    layout->setContentsMargins(padding, padding, padding, padding);
    return box;
}

QScrollArea *verticalScroll(const QString &name, Qt::ScrollBarPolicy bar, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the content as wide as the viewport, so with the horizontal bar off long text wraps
    // instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(bar);
    return scroll;
}

QWidget *section(const QString &headingText, const QString &bodyText, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = column(block, 6);
    layout->addWidget(heading(headingText, block));
    layout->addWidget(body(bodyText, block));
    return block;
}

QWidget *downloadErrorsSection(const AnchorSink &registerAnchor, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = column(block, 6);
    QLabel *sectionHeading = heading(HelpTexts::downloadErrorsHeading, block);
    layout->addWidget(sectionHeading);
    // The heading's anchor leads to the whole block, while each entry's leads to its title line.
    // The callback must not be empty, since calling an empty std::function throws.
    registerAnchor(HelpTexts::downloadErrorsHeading, block);
    bool first = true;
    for (const HelpTexts::ErrorEntry &entry : HelpTexts::errorEntries()) {
        QLabel *title = MainStyle::label(entry.title, 12, Tone::Primary, QFont::DemiBold, block);
        addEntry(layout, title, entry.explanation, first);
        registerAnchor(entry.anchor, title);
        first = false;
    }
    return block;
}

QWidget *troubleshootingSection(QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = column(block, 6);
    layout->addWidget(heading(HelpTexts::troubleshootingHeading, block));
    bool first = true;
    for (const HelpTexts::Question &entry : HelpTexts::troubleshooting()) {
        addEntry(layout, MainStyle::label(entry.question, 12, Tone::Primary, QFont::DemiBold, block), entry.answer,
                 first);
        first = false;
    }
    return block;
}

QWidget *openSourceNotices(QWidget *parent)
{
    auto *block = new QWidget(parent);
    // No common spacing here: the gaps are set one by one, 8 under the heading and 14 above the
    // first notice.
    QVBoxLayout *layout = column(block, 0);
    layout->addWidget(heading(HelpTexts::noticesHeading, block));
    layout->addSpacing(8);

    auto *disclosure = new QToolButton(block);
    disclosure->setObjectName(QStringLiteral("noticesDisclosure"));
    disclosure->setText(QStringLiteral("view information"));
    disclosure->setCheckable(true);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    disclosure->setFont(MainStyle::font(11));
    disclosure->setCursor(Qt::PointingHandCursor);
    MainStyle::setTone(disclosure, Tone::Secondary);
    layout->addWidget(disclosure, 0, Qt::AlignLeft);

    auto *content = new QWidget(block);
    content->setObjectName(QStringLiteral("noticesContent"));
    QVBoxLayout *entries = column(content, 8);
    entries->setContentsMargins(10, 14, 10, 10);
    for (const HelpTexts::Notice &notice : HelpTexts::notices()) {
        entries->addWidget(MainStyle::label(notice.tool, 12, Tone::Primary, QFont::Medium, content));
        // Set one point smaller than body(), so wrapping and selection are switched on here again.
        QLabel *text = MainStyle::label(notice.text, 11, Tone::Secondary, QFont::Normal, content);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        entries->addWidget(text);
    }
    // Matches the unchecked button and its right arrow. An explicitly hidden child stays hidden
    // when the page is shown, and takes no room in the column.
    content->setVisible(false);
    layout->addWidget(content);

    // With the content as context, the connection ends when either widget goes, so the lambda
    // never runs on a deleted one.
    QObject::connect(disclosure, &QToolButton::toggled, content, [disclosure, content](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    return block;
}

QColor quaternary()
{
    QColor c = MainStyle::color(nullptr, Tone::Tertiary);
    // Scales the alpha rather than setting it, so a tertiary colour that is already translucent
    // gets fainter still: 0.5 becomes 0.3.
    c.setAlphaF(c.alphaF() * 0.6f);
    return c;
}

} // namespace HelpBlocks
