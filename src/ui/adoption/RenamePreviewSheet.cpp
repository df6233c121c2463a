/*
 * Shows the batch model's rename candidates as rows of names and ticks, and passes ticks and the
 * final apply back to the model. The model holds the choice: a toggled tick is written to it, and
 * its renameCandidatesChanged signal leads to refresh, which sets ticks, label and button from the
 * model again. Rows are rebuilt only when the candidate ids differ from those on show. The check
 * box list and the candidate list therefore run in parallel by index, and a change to the row
 * building has to keep that.
 */
#include "ui/adoption/RenamePreviewSheet.h"

#include "core/adoption/BatchAdoptModel.h"
#include "core/adoption/BatchRename.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/ScreenFit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 700;
constexpr int tickWidth = 16;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *oneLine(const QString &text, const QFont &font, MainStyle::Tone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // File names are shown as they are: with automatic format detection, a name containing markup
    // could be drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    MainStyle::setTone(label, tone);
    return label;
}

} // namespace

RenamePreviewSheet::RenamePreviewSheet(BatchAdoptModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("rename preview"));
    setFixedWidth(sheetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 12, 0, 8);
    header->setSpacing(4);
    header->addWidget(MainStyle::label(QStringLiteral("rename preview"), 14, MainStyle::Tone::Primary, QFont::DemiBold),
                      0, Qt::AlignHCenter);
    header->addWidget(MainStyle::label(QStringLiteral("stock/wire/handout files are hard-blocked"), 10,
                                       MainStyle::Tone::Secondary),
                      0, Qt::AlignHCenter);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // showEvent finds the scroll area by this name, so the two strings have to stay the same.
    scroll->setObjectName(QStringLiteral("renameRows"));
    scroll->setMinimumHeight(240);
    scroll->setMaximumHeight(360);
    auto *list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The list already has its layout here, as QScrollArea::setWidget requires; with a layout
    // added later the rows would not become visible.
    scroll->setWidget(list);
    layout->addWidget(scroll);
    layout->addWidget(divider(this));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 10, 14, 10);
    m_cancel = new QPushButton(QStringLiteral("cancel"), this);
    // Created without a text; refresh supplies the label and the enabled state.
    m_apply = MainStyle::prominentButton(QString(), this);
    m_apply->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &RenamePreviewSheet::apply);
    connect(&m_model, &BatchAdoptModel::renameCandidatesChanged, this, &RenamePreviewSheet::refresh);
    // Comes last, since it uses the row layout and the apply button made above.
    refresh();
}

int RenamePreviewSheet::selectedCount() const
{
    return BatchRename::selectedCount(m_model.renameCandidates());
}

void RenamePreviewSheet::rebuildRows()
{
    // takeAt hands the item over to this loop, so the widget and the item both have to be deleted.
    // The closing stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The check boxes went with their rows, so the pointers still held here would dangle.
    m_checks.clear();
    m_shownIds.clear();
    QWidget *list = m_rows->parentWidget();
    const QList<BatchRename::RenameCandidate> candidates = m_model.renameCandidates();
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const BatchRename::RenameCandidate &candidate = candidates.at(index);
        m_shownIds << candidate.id;
        auto *row = new QWidget(list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 14, 6);
        line->setSpacing(8);
        // Three outcomes: a blocked file shows its reason and gets no tick, "a.mp4" to "b.mp4"
        // gets a tick, and "a.mp4" to "a.mp4" gets the note that no rename is needed.
        const bool renames = candidate.blockedReason.isEmpty() && candidate.newName != candidate.originalName;
        QCheckBox *check = nullptr;
        if (renames) {
            check = new QCheckBox(row);
            check->setFixedWidth(tickWidth);
            check->setAccessibleName(candidate.newName);
            // The index is captured by value and is the candidate's position in the model's list.
            // It stays right because refresh rebuilds the rows whenever the ids or their order
            // change.
            connect(check, &QCheckBox::toggled, this,
                    [this, index](bool on) { m_model.setRenameSelected(int(index), on); });
            line->addWidget(check, 0, Qt::AlignVCenter);
        } else {
            // Keeps the names of rows without a tick in line with the others. A widget, not a
            // spacer: the layout puts no spacing next to a spacer item.
            auto *blank = new QWidget(row);
            blank->setFixedWidth(tickWidth);
            line->addWidget(blank);
        }
        // A row without a tick adds its null too, so that entry n here belongs to candidate n.
        m_checks << check;
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(oneLine(candidate.originalName, MainStyle::monoFont(10), MainStyle::Tone::Secondary, row));
        names->addWidget(oneLine(candidate.newName, MainStyle::monoFont(11), MainStyle::Tone::Primary, row));
        if (!candidate.blockedReason.isEmpty())
            names->addWidget(oneLine(candidate.blockedReason, MainStyle::font(9), MainStyle::Tone::Secondary, row));
        else if (!renames)
            names->addWidget(oneLine(QStringLiteral("no rename needed"), MainStyle::font(9), MainStyle::Tone::Tertiary, row));
        line->addLayout(names, 1);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

void RenamePreviewSheet::refresh()
{
    const QList<BatchRename::RenameCandidate> candidates = m_model.renameCandidates();
    QList<QUuid> ids;
    for (const BatchRename::RenameCandidate &candidate : candidates)
        ids << candidate.id;
    // Comparing ids keeps the existing check boxes when only ticks changed. A click may lead here
    // from inside the box's own toggled signal, and a rebuild would then delete the box that is
    // still sending.
    if (ids != m_shownIds)
        rebuildRows();
    for (qsizetype index = 0; index < m_checks.size(); ++index) {
        if (QCheckBox *check = m_checks.at(index)) {
            // Without the blocker, setChecked would emit toggled and write the value just read
            // from the model back into it.
            const QSignalBlocker quiet(check);
            check->setChecked(candidates.at(index).selected);
        }
    }
    const int count = selectedCount();
    m_apply->setText(BatchRename::applyLabel(count));
    // With nothing ticked the button is off, so apply cannot be clicked for an empty choice.
    m_apply->setEnabled(count > 0);
}

void RenamePreviewSheet::apply()
{
    // The model renames while the dialog is still open, so a change it signals on the way still
    // reaches refresh.
    m_model.applyRenameSelections();
    accept();
}

void RenamePreviewSheet::showEvent(QShowEvent *event)
{
    // On a short screen the rows give up height, so that the buttons stay in reach.
    ScreenFit::fitSheet(this, findChild<QScrollArea *>(QStringLiteral("renameRows")), 120);
    QDialog::showEvent(event);
}
