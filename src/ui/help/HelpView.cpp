/*
 * Builds the help page once, in the constructor, as a single column inside a scroll area, and
 * records the blocks that can be jumped to under anchor strings. Contents links and the
 * presenter's scrollRequested both end in scrollToAnchor, which looks the string up and moves the
 * vertical scroll bar. Three blocks get an empty slot in the column first and are put into it once
 * the column is complete. The footer texts come from the presenter and are read again when the
 * program shows the page and when the installing state of the tools changes.
 */
#include "ui/help/HelpView.h"

#include "core/report/MakerPage.h"
#include "ui/help/HelpBlocks.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpTexts.h"
#include "ui/help/PrivacySection.h"
#include "ui/help/RestoreEntry.h"
#include "ui/help/SampleProjectSection.h"
#include "ui/help/UpdateCoreSection.h"
#include "ui/widgets/MainStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// A thin rule, indented on the leading side, between the overlay topic and its two sub-topics.
QWidget *indentedDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(12, 0, 0, 0);
    auto *line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain QFrame line is drawn in the WindowText colour, so that palette role is what tints
    // the rule.
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, HelpBlocks::quaternary());
    line->setPalette(pal);
    row->addWidget(line);
    return holder;
}

// A place another part of the program fills with its own block; empty, it takes no room.
QWidget *emptySlot(QWidget *parent, const char *name)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(QString::fromLatin1(name));
    // The column installed here is the layout the constructor later adds the slot's content to.
    HelpBlocks::column(slot, 8);
    return slot;
}

} // namespace

HelpView::HelpView(HelpPagePresenter *presenter, QWidget *parent)
    : QScrollArea(parent)
    , m_presenter(presenter)
{
    // The view takes ownership here, so the presenter must be on the heap and nothing else may
    // delete it.
    m_presenter->setParent(this);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the text width constant, and the minimum width set at the
    // end of the constructor counts on its width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("helpPage"));
    QVBoxLayout *layout = HelpBlocks::column(page, 16);
    layout->setContentsMargins(24, 24, 24, 24);

    // The heading doubles as the anchor, so a contents link finds its topic only while its title
    // equals the heading exactly.
    const auto addTopic = [&](const HelpTexts::Topic &topic) {
        QWidget *block = HelpBlocks::section(topic.heading, topic.body, page);
        layout->addWidget(block);
        registerAnchor(topic.heading, block);
    };
    // An empty anchor skips the registration: such a slot is reached through slot(), but no link
    // can scroll to it.
    const auto addSlot = [&](Slot which, const char *name, const QString &anchor) {
        QWidget *slot = emptySlot(page, name);
        m_slots.insert(which, slot);
        layout->addWidget(slot);
        if (!anchor.isEmpty())
            registerAnchor(anchor, slot);
    };

    layout->addWidget(MainStyle::label(QStringLiteral("Corvantis Help"), 20, Tone::Primary, QFont::Bold, page));
    // The links can be built before any topic is registered, because each looks up its anchor only
    // when clicked.
    layout->addWidget(contentsBox(page));
    addTopic(HelpTexts::gettingStarted());
    addTopic(HelpTexts::whatCanIDownload());
    m_updateCore = new UpdateCoreSection(m_presenter, page);
    layout->addWidget(m_updateCore);
    registerAnchor(HelpTexts::updateCoreHeading, m_updateCore);
    addTopic(HelpTexts::historyPane());
    addTopic(HelpTexts::projectLabel());
    addTopic(HelpTexts::adoptingExternalFiles());
    addTopic(HelpTexts::addingAnOriginalSource());
    addTopic(HelpTexts::attributionOverlays());
    layout->addWidget(indentedDivider(page));
    addTopic(HelpTexts::davinciResolve());
    layout->addWidget(indentedDivider(page));
    addTopic(HelpTexts::finalCutAndPremiere());
    addSlot(Slot::SampleProject, "sampleProjectSlot", HelpTexts::sampleProjectHeading);
    addTopic(HelpTexts::generatingSourceReports());
    addTopic(HelpTexts::downloadingPlaylists());
    addTopic(HelpTexts::combiningAudioAndVideo());
    // The section builds its entries itself and hands their anchors back through this callback, so
    // they share one table with the topics.
    layout->addWidget(HelpBlocks::downloadErrorsSection(
        [this](const QString &anchor, QWidget *target) { registerAnchor(anchor, target); }, page));
    QWidget *troubleshooting = HelpBlocks::troubleshootingSection(page);
    layout->addWidget(troubleshooting);
    registerAnchor(HelpTexts::troubleshootingHeading, troubleshooting);
    addTopic(HelpTexts::historyMissingOrBroken());
    addSlot(Slot::Restore, "restoreSlot", QString());
    addSlot(Slot::Privacy, "privacySlot", HelpTexts::privacyHeading);
    m_notices = HelpBlocks::openSourceNotices(page);
    layout->addWidget(m_notices);
    registerAnchor(HelpTexts::noticesAnchor, m_notices);
    layout->addWidget(footer(page));

    // The slots must be in the map by now: slot() gives null for a missing one, and the layout()
    // calls here would dereference it.
    m_sampleProject = new SampleProjectSection(m_presenter, slot(Slot::SampleProject));
    slot(Slot::SampleProject)->layout()->addWidget(m_sampleProject);
    m_restoreEntry = new RestoreEntry(m_presenter, slot(Slot::Restore));
    slot(Slot::Restore)->layout()->addWidget(m_restoreEntry);
    m_privacy = new PrivacySection(m_presenter, slot(Slot::Privacy));
    slot(Slot::Privacy)->layout()->addWidget(m_privacy);

    // What the window has beyond the page's height stays below it.
    layout->addStretch(1);
    setWidget(page);
    // The page does not scroll sideways: the window keeps the width its widest line needs.
    setMinimumWidth(page->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width());
    connect(m_presenter, &HelpPagePresenter::scrollRequested, this, &HelpView::scrollToAnchor);
    connect(m_presenter->tools(), &ToolInstallFlow::isInstallingChanged, this, &HelpView::refreshFooter);
}

void HelpView::registerAnchor(const QString &anchor, QWidget *target)
{
    // Inserting an anchor a second time replaces the first target, so headings used as anchors
    // have to differ from one another.
    m_anchors.insert(anchor, target);
}

QWidget *HelpView::anchorWidget(const QString &anchor) const
{
    // An unknown anchor and a target that has since been destroyed both come out as null, the
    // latter because the table holds guarded pointers.
    return m_anchors.value(anchor);
}

int HelpView::anchorOffset(const QString &anchor) const
{
    QWidget *target = anchorWidget(anchor);
    if (!target || !widget())
        return -1;
    // Measured in page coordinates, not the viewport's, so the result does not depend on the
    // current scroll position. An entry 20 below the top of a section that starts at 600 gives
    // 620.
    return target->mapTo(widget(), QPoint(0, 0)).y();
}

bool HelpView::scrollToAnchor(const QString &anchor)
{
    if (!anchorWidget(anchor))
        return false;
    // The page's geometry follows its layout, which may not have run yet for a new window.
    widget()->layout()->activate();
    // The scroll bar limits the value to its range. With a page 3000 high and a viewport of 500
    // the maximum is 2500, so an anchor at 2800 ends up 300 below the viewport's top.
    verticalScrollBar()->setValue(anchorOffset(anchor));
    return true;
}

QWidget *HelpView::slot(Slot which) const
{
    return m_slots.value(which);
}

QToolButton *HelpView::noticesDisclosure() const
{
    // Found by object name among all descendants of the notices block; null if none carries that
    // name.
    return m_notices->findChild<QToolButton *>(QStringLiteral("noticesDisclosure"));
}

QWidget *HelpView::noticesContent() const
{
    return m_notices->findChild<QWidget *>(QStringLiteral("noticesContent"));
}

QWidget *HelpView::contentsBox(QWidget *page)
{
    QWidget *box = HelpBlocks::tintedBox(0.03, 10, 3, page);
    box->layout()->addWidget(MainStyle::label(QStringLiteral("Contents"), 11, Tone::Secondary, QFont::DemiBold, box));
    for (const QString &title : HelpTexts::contentsLinks()) {
        QPushButton *link = tocLink(title, box);
        m_contentsLinks.append(link);
        // The cast is needed because QLayout::addWidget takes no alignment. Aligned left, a link
        // keeps its own width instead of being clickable across the whole row.
        static_cast<QVBoxLayout *>(box->layout())->addWidget(link, 0, Qt::AlignLeft);
    }
    return box;
}

QPushButton *HelpView::tocLink(const QString &title, QWidget *parent)
{
    QPushButton *link = MainStyle::plainButton(title, 11, Tone::Accent, QFont::Normal, parent);
    // The title is captured by value, since the reference passed in does not outlive the loop in
    // contentsBox.
    connect(link, &QPushButton::clicked, this, [this, title] { scrollToAnchor(title); });
    return link;
}

QWidget *HelpView::footer(QWidget *page)
{
    auto *block = new QWidget(page);
    QVBoxLayout *layout = HelpBlocks::column(block, 2);
    layout->setContentsMargins(0, 8, 0, 0);

    const QUrl maker = ProjectAnalysis::makerPage();
    QLabel *link = MainStyle::label({}, 11, Tone::Accent, QFont::Normal, block);
    link->setTextFormat(Qt::RichText);
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                      .arg(maker.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                           MainStyle::color(nullptr, Tone::Accent).name(QColor::HexArgb),
                           maker.toString(QUrl::RemoveScheme).mid(2).toHtmlEscaped()));
    link->setOpenExternalLinks(true);
    layout->addWidget(link, 0, Qt::AlignHCenter);

    m_versionLine = MainStyle::label({}, 10, Tone::Tertiary, QFont::Normal, block);
    layout->addWidget(m_versionLine, 0, Qt::AlignHCenter);
    m_toolsLine = MainStyle::label({}, 9, Tone::Tertiary, QFont::Normal, block);
    QPalette pal = m_toolsLine->palette();
    pal.setColor(QPalette::WindowText, HelpBlocks::quaternary());
    m_toolsLine->setPalette(pal);
    layout->addWidget(m_toolsLine, 0, Qt::AlignHCenter);
    // Fills the two lines created empty above, so it has to come after both labels exist.
    refreshFooter();
    return block;
}

void HelpView::refreshFooter()
{
    m_versionLine->setText(m_presenter->appVersionString());
    m_toolsLine->setText(m_presenter->toolsVersionLine());
}

void HelpView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; it must not count as the page being opened again.
    if (event->spontaneous())
        return;
    refreshFooter();
    m_presenter->pageShown();
}
