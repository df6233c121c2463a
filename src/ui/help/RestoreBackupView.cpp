/*
 * Builds the sheet once, in the constructor, from the presenter's backup list, which is never read
 * again to add or drop rows. A restore click passes that row's file name to the presenter. The
 * presenter answers through signals: restoringChanged switches the buttons off and on, and
 * closeRequested accepts the dialog. The outcome text is not handled here; whoever opens the sheet
 * must connect to restoreFinished for it.
 */
#include "ui/help/RestoreBackupView.h"

#include "ui/help/HelpBlocks.h"
#include "ui/help/RestoreBackupPresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

constexpr int sheetWidth = 380;
constexpr int padding = 24;
constexpr int listMaxHeight = 250;

} // namespace

RestoreBackupView::RestoreBackupView(RestoreBackupPresenter *presenter, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
{
    // The sheet becomes the owner, so the presenter is deleted with it whatever parent it had
    // before.
    m_presenter->setParent(this);
    setObjectName(QStringLiteral("restoreBackupSheet"));
    setWindowTitle(QStringLiteral("restore from backup"));
    setWindowModality(Qt::WindowModal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(16);
    // The dialog follows the layout's size hint and cannot be resized by hand, so a change to the
    // list's height also changes the sheet's.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    layout->addWidget(MainStyle::label(QStringLiteral("restore from backup"), 16, Tone::Primary, QFont::Bold, this), 0,
                      Qt::AlignHCenter);
    // Just one of the two is built, so with no backups m_restoreButtons stays empty and no backup
    // list exists in the sheet.
    layout->addWidget(m_presenter->backups().isEmpty() ? emptyState() : list());
    m_cancel = new QPushButton(QStringLiteral("cancel"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    // reject() is virtual, so this connection still runs the override below with its check for a
    // running restore.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_presenter, &RestoreBackupPresenter::restoringChanged, this, &RestoreBackupView::setBusy);
    connect(m_presenter, &RestoreBackupPresenter::closeRequested, this, &QDialog::accept);
}

QWidget *RestoreBackupView::emptyState()
{
    auto *block = new QWidget(this);
    // 380 less a padding of 24 on both sides leaves 332 for the content.
    block->setFixedWidth(sheetWidth - 2 * padding);
    QVBoxLayout *layout = HelpBlocks::column(block, 8);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->addWidget(MainStyle::label(QStringLiteral("no backups found"), 13, Tone::Secondary, QFont::Normal, block), 0,
                      Qt::AlignHCenter);
    QLabel *explanation = MainStyle::label(
        QStringLiteral("backups are created each time the app opens. if this is your first time using the app, "
                       "there won't be any yet."),
        11, Tone::Tertiary, QFont::Normal, block);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignHCenter);
    layout->addWidget(explanation);
    return block;
}

QWidget *RestoreBackupView::list()
{
    auto *block = new QWidget(this);
    block->setFixedWidth(sheetWidth - 2 * padding);
    QVBoxLayout *layout = HelpBlocks::column(block, 16);
    QLabel *explanation = MainStyle::label(
        QStringLiteral("pick a backup to restore. this will replace your current history."), 12, Tone::Secondary,
        QFont::Normal, block);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    // showEvent() looks the scroll area up by this name, so the two strings must stay the same.
    QScrollArea *scroll = HelpBlocks::verticalScroll(QStringLiteral("backupList"), Qt::ScrollBarAsNeeded, block);
    // Created without a parent because setWidget() below takes ownership; the rows are laid out
    // first, as QScrollArea expects.
    auto *rows = new QWidget;
    QVBoxLayout *rowLayout = HelpBlocks::column(rows, 8);
    for (int i = 0; i < m_presenter->backups().size(); ++i)
        rowLayout->addWidget(row(i, rows));
    scroll->setWidget(rows);
    // As high as the rows, up to the limit; past it the rows scroll.
    rows->adjustSize();
    // Rows that need 180 give an area 180 high; rows that need 600 give 250.
    scroll->setFixedHeight(std::min(rows->sizeHint().height(), listMaxHeight));
    layout->addWidget(scroll);
    return block;
}

// Builds the box for the backup at this index and appends its button to m_restoreButtons. list()
// calls it in ascending order, which keeps the buttons in step with the backups.
QWidget *RestoreBackupView::row(int index, QWidget *parent)
{
    const BackupManager::Backup &backup = m_presenter->backups().at(index);
    QWidget *box = HelpBlocks::tintedBox(0.04, 10, 0, parent);
    auto *line = new QWidget(box);
    auto *across = new QHBoxLayout(line);
    across->setContentsMargins(0, 0, 0, 0);

    auto *texts = new QWidget(line);
    QVBoxLayout *column = HelpBlocks::column(texts, 2);
    column->addWidget(MainStyle::label(backup.date, 12, Tone::Primary, QFont::Medium, texts));
    column->addWidget(
        MainStyle::label(RestoreBackupPresenter::rowsText(backup.rows), 11, Tone::Secondary, QFont::Normal, texts));
    across->addWidget(texts, 1);

    auto *restore = new QPushButton(QStringLiteral("restore"), line);
    restore->setFont(MainStyle::font(11));
    restore->setAutoDefault(false);
    across->addWidget(restore, 0, Qt::AlignVCenter);
    m_restoreButtons.append(restore);
    // The file name is copied into the handler, so a later click depends neither on the index nor
    // on the local reference.
    connect(restore, &QPushButton::clicked, this, [this, filename = backup.filename] { m_presenter->restore(filename); });

    box->layout()->addWidget(line);
    return box;
}

// Returning early leaves the dialog visible, and QDialog ignores a close event when it is still
// visible after reject(). accept() has no such check, so the presenter can close the sheet at any
// time.
void RestoreBackupView::reject()
{
    if (m_presenter->isRestoring())
        return;
    QDialog::reject();
}

void RestoreBackupView::setBusy(bool busy)
{
    for (QPushButton *button : std::as_const(m_restoreButtons))
        button->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

// The list is fitted before the base class handles the event. In the empty state findChild()
// returns null, and that is what fitSheet() receives.
void RestoreBackupView::showEvent(QShowEvent *event)
{
    // On a short screen the list of backups gives up rows, so that the buttons stay in reach.
    ScreenFit::fitSheet(this, findChild<QScrollArea *>(QStringLiteral("backupList")), 80);
    QDialog::showEvent(event);
}
