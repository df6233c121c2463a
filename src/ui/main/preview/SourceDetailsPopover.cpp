/*
 * Puts the source editor and "save" in a popup whose state lives in SourceDetails. Edits flow into
 * the details as a draft, and their change signal comes back to refresh, which updates the button
 * and the error line. Closing works from either side: details that close hide the popup, and a
 * popup that hides closes the details.
 */
#include "ui/main/preview/SourceDetailsPopover.h"

#include "ui/widgets/MainStyle.h"
#include "ui/widgets/OriginalSourceEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

SourceDetailsPopover::SourceDetailsPopover(SourceDetails *details, TargetReader target, Defaults &settings,
                                           QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_details(details)
    , m_target(std::move(target))
    , m_editor(new OriginalSourceEditor(settings, this))
    , m_save(MainStyle::prominentButton(QStringLiteral("save"), this))
    , m_error(MainStyle::label(QStringLiteral("couldn't save: the library folder can't be written to."), 11,
                               MainStyle::Tone::Orange, QFont::Normal, this))
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(MainStyle::label(QStringLiteral("add source details for this clip"), 11,
                                       MainStyle::Tone::Secondary, QFont::Medium, this));
    column->addWidget(m_editor);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_save->setFont(MainStyle::font(11, QFont::Medium));
    m_save->setMinimumHeight(22);
    row->addWidget(m_save);
    column->addLayout(row);

    connect(m_editor, &OriginalSourceEditor::draftEdited, this,
            [this](const OriginalSourceDraft &draft) { m_details->setDraft(draft); });
    connect(m_editor, &OriginalSourceEditor::musicTagsReady, this,
            [this](const MusicTagInfo &tags) { m_details->setPendingMusicTags(tags); });
    // The target is read at the click, so it names the clip previewed then, not the one from when
    // the popover was built.
    connect(m_save, &QPushButton::clicked, this, [this] { m_details->save(m_target()); });
    connect(m_details, &SourceDetails::changed, this, &SourceDetailsPopover::refresh);
    refresh();
}

void SourceDetailsPopover::showBelow(QWidget *anchor)
{
    // The draft and the error line are settled before adjustSize, because the placement below
    // depends on the final height.
    m_editor->setDraft(m_details->draft());
    refresh();
    adjustSize();
    // Centred under the anchor with a gap of 4: for a control 100 wide the popup's left edge lies
    // 140 to the left of it.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + 4));
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), area.right() - width()));
        // Near the bottom of the screen the popup moves up and may cover its anchor.
        at.setY(qMin(at.y(), area.bottom() - height()));
    }
    move(at);
    show();
}

void SourceDetailsPopover::hideEvent(QHideEvent *event)
{
    // A click outside hides the popup without passing through any handler here, so this is where
    // the details learn of it.
    m_details->close();
    QFrame::hideEvent(event);
}

void SourceDetailsPopover::refresh()
{
    m_save->setEnabled(m_details->canSave());
    m_error->setVisible(m_details->saveFailed());
    // Hiding calls close() on the details, which may bring another refresh; the popup no longer
    // counts as visible by then, so the round trip ends.
    if (!m_details->isPopoverOpen() && isVisible())
        hide();
}
