/*
 * Builds a fixed-size dialog in three bands, header, body and footer, around a model made first
 * from the scan results. A click on a row or on "select all untracked" goes to the model, whose
 * selectionChanged runs refreshFooter, so the footer takes its count from the model and keeps none
 * of its own. Two callbacks lead back to the caller: one receives the files to adopt, the other
 * hears of a dismissal, and m_adopting keeps the second from following the first.
 */
#include "ui/settings/UntrackedClipsSheet.h"

#include "ui/settings/UntrackedClipsDelegate.h"
#include "ui/settings/UntrackedClipsModel.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// The folder's full path on one line, shortened in the middle; the whole path in the tooltip.
class ElidedPathLabel final : public QLabel
{
public:
    ElidedPathLabel(const QString &path, QWidget *parent)
        : QLabel(parent)
        , m_path(path)
    {
        // A folder name may hold characters that look like markup; as plain text they are shown as
        // they are.
        setTextFormat(Qt::PlainText);
        setToolTip(MainStyle::plainToolTip(path));
        setMinimumWidth(40);
        // The layout alone decides the width and the elided text follows from it. With a width
        // hint taken from the text, each setText could ask the layout for another width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    // The label is blank until its first resize, by which time the constructor of the sheet has
    // set the font that the cut is measured in. Each resize shortens m_path afresh, not the text
    // already cut, so a wider label gets its characters back. A change of font alone does not cut
    // again.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, width()));
    }

private:
    QString m_path;
};

} // namespace

UntrackedClipsSheet::UntrackedClipsSheet(const UntrackedScanResults &results,
                                         std::function<void(const QStringList &)> onAdopt,
                                         std::function<void()> onDismiss, QWidget *parent)
    : QDialog(parent)
    , m_model(new UntrackedClipsModel(results, this))
{
    setWindowTitle(QStringLiteral("untracked clips"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(520, 420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the title above the folder, and "done".
    {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(20, 20, 20, 12);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(MainStyle::label(QStringLiteral("untracked clips"), 15, Tone::Primary, QFont::DemiBold, this));
        auto *folder = new ElidedPathLabel(results.folder, this);
        folder->setObjectName(QStringLiteral("folderPath"));
        folder->setFont(MainStyle::monoFont(11));
        MainStyle::setTone(folder, Tone::Secondary);
        titles->addWidget(folder);
        // The stretch gives the titles all the width that "done" leaves, and so sets where the
        // path is cut.
        header->addLayout(titles, 1);
        m_done = MainStyle::plainButton(QStringLiteral("done"), 12, Tone::Secondary, QFont::Normal, this);
        m_done->setObjectName(QStringLiteral("done"));
        header->addWidget(m_done, 0, Qt::AlignTop);
        column->addLayout(header);
    }
    column->addWidget(MainStyle::divider(this));

    // Body: the empty state, or both sections in one scrolling list.
    if (m_model->isEmpty()) {
        // Set only in this branch, as m_list is only in the other, so one of emptyState() and
        // list() stays null for the life of the sheet.
        m_empty = new QWidget(this);
        m_empty->setObjectName(QStringLiteral("emptyState"));
        auto *centre = new QVBoxLayout(m_empty);
        centre->setSpacing(8);
        centre->addStretch(1);
        auto *icon = new QLabel(m_empty);
        icon->setPixmap(Symbols::pixmap(Symbol::Folder, Symbols::tertiary(this), 32, devicePixelRatioF()));
        centre->addWidget(icon, 0, Qt::AlignHCenter);
        centre->addWidget(MainStyle::label(QStringLiteral("no media files found in this folder"), 13, Tone::Secondary,
                                           QFont::Normal, m_empty),
                          0, Qt::AlignHCenter);
        centre->addStretch(1);
        column->addWidget(m_empty, 1);
    } else {
        m_list = new QListView(this);
        m_list->setObjectName(QStringLiteral("files"));
        m_list->setFrameShape(QFrame::NoFrame);
        // The model holds the selection, by path; a selection kept by the view as well could
        // disagree with it.
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setMouseTracking(true);
        m_list->setModel(m_model);
        // A view does not take ownership of its delegate, so the list is made its parent to have
        // it deleted.
        m_list->setItemDelegate(new UntrackedClipsDelegate(m_list));
        column->addWidget(m_list, 1);
        // Every clicked row is passed on, headings too; press() sorts out which of them can be
        // selected.
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { m_model->press(index.row()); });
    }
    column->addWidget(MainStyle::divider(this));

    // Footer: "select all untracked", then the count and "adopt selected" while any is selected.
    {
        auto *footer = new QHBoxLayout;
        footer->setContentsMargins(20, 12, 20, 12);
        m_selectAll = MainStyle::plainButton(QStringLiteral("select all untracked"), 11, Tone::Secondary,
                                             QFont::Normal, this);
        m_selectAll->setObjectName(QStringLiteral("selectAll"));
        // Set once, as the results stay the same: with only tracked files, or none at all, there
        // is nothing to select.
        m_selectAll->setVisible(m_model->hasUntracked());
        footer->addWidget(m_selectAll);
        footer->addStretch(1);
        m_selectedCount = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, this);
        m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
        footer->addWidget(m_selectedCount);
        footer->addSpacing(8);
        m_adopt = MainStyle::prominentButton(QStringLiteral("adopt selected"), this);
        m_adopt->setObjectName(QStringLiteral("adoptSelected"));
        m_adopt->setFont(MainStyle::font(12));
        footer->addWidget(m_adopt);
        // The hidden button keeps its room, so the footer holds its height and the list does
        // not jump as the button comes and goes.
        QSizePolicy keep = m_adopt->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_adopt->setSizePolicy(keep);
        column->addLayout(footer);
    }

    connect(m_selectAll, &QPushButton::clicked, m_model, &UntrackedClipsModel::selectAllUntracked);
    connect(m_model, &UntrackedClipsModel::selectionChanged, this, &UntrackedClipsSheet::refreshFooter);
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_adopt, &QPushButton::clicked, this, [this, onAdopt = std::move(onAdopt)] {
        // The button is hidden while nothing is selected, so an empty list is the exception.
        // Returning before m_adopting is set leaves a later close counted as a dismissal.
        const QStringList files = m_model->filesToAdopt();
        if (files.isEmpty())
            return;
        // The pane closes the sheet from onAdopt; its closing is no dismissal.
        m_adopting = true;
        if (onAdopt)
            onAdopt(files);
    });
    // "done", Escape and the close button all end in reject(), which emits finished, so one
    // connection serves the three. A close made inside onAdopt can emit it before onAdopt returns,
    // which is why the flag is set ahead of that call.
    connect(this, &QDialog::finished, this, [this, onDismiss = std::move(onDismiss)] {
        if (!m_adopting && onDismiss)
            onDismiss();
    });
    // No selection signal has come yet, so the first state, without count or "adopt selected", is
    // set by hand.
    refreshFooter();
}

// With three files selected the label takes the model's "3 selected" and the button appears; back
// at none, the text is cleared and both are hidden.
void UntrackedClipsSheet::refreshFooter()
{
    const bool any = m_model->selectedCount() > 0;
    m_selectedCount->setText(any ? m_model->selectedText() : QString());
    m_selectedCount->setVisible(any);
    m_adopt->setVisible(any);
}
