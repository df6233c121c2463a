/*
 * Links the help page's presenter to a restore sheet and back. A click asks the presenter for a
 * restore, and its restoreSheetRequested signal brings the backups for which a sheet is opened.
 * The sheet's outcome is stored in the page's presenter, whose restoreResultChanged signal updates
 * the label, so the text does not depend on the sheet staying open.
 */
#include "ui/help/RestoreEntry.h"

#include "ui/help/HelpBlocks.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/RestoreBackupPresenter.h"
#include "ui/help/RestoreBackupView.h"
#include "ui/widgets/MainStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

RestoreEntry::RestoreEntry(HelpPagePresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    QVBoxLayout *layout = HelpBlocks::column(this, 2);
    m_button = new QPushButton(QStringLiteral("restore from backup..."), this);
    m_button->setFont(MainStyle::font(12));
    m_button->setAutoDefault(false);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    m_result = MainStyle::label({}, 11, Tone::Orange, QFont::Normal, this);
    m_result->setObjectName(QStringLiteral("restoreResultLine"));
    m_result->setWordWrap(true);
    m_result->hide();
    layout->addWidget(m_result);

    connect(m_button, &QPushButton::clicked, m_presenter, &HelpPagePresenter::requestRestore);
    connect(m_presenter, &HelpPagePresenter::restoreSheetRequested, this, &RestoreEntry::openSheet);
    connect(m_presenter, &HelpPagePresenter::restoreResultChanged, this, &RestoreEntry::showResult);
}

void RestoreEntry::openSheet(const QList<BackupManager::Backup> &backups)
{
    // A request that comes while a sheet exists is dropped; the QPointer becomes null again once
    // the closed sheet is deleted.
    if (m_sheet)
        return;
    auto *sheetModel = new RestoreBackupPresenter(backups, m_presenter->library());
    m_sheet = new RestoreBackupView(sheetModel, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The page's presenter is the receiver, so the outcome is stored without involving this
    // widget. restoreFinished comes before closeRequested, so it arrives while the sheet still
    // exists.
    connect(sheetModel, &RestoreBackupPresenter::restoreFinished, m_presenter,
            [model = m_presenter](bool, const QString &outcome) { model->setRestoreResult(outcome); });
    m_sheet->open();
}

void RestoreEntry::showResult()
{
    const std::optional<QString> text = m_presenter->restoreResult();
    if (!text) {
        m_result->hide();
        return;
    }
    m_result->setText(*text);
    // The tone is derived from the text itself, so the success wording and isSuccessLine() must
    // agree.
    MainStyle::setTone(m_result, HelpPagePresenter::isSuccessLine(*text) ? Tone::Green : Tone::Orange);
    m_result->show();
}

RestoreBackupView *RestoreEntry::sheet() const
{
    return m_sheet;
}
