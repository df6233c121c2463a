/*
 * Builds the main window's column and connects the presenters to it. State flows one way: a
 * presenter signals, and a refresh or present method here reads the current state and adjusts
 * widgets or opens a sheet, whose answer goes back to the presenter. The queue list and the
 * preview are built on first need and inserted at fixed places in the column. Sheets open without
 * blocking and are tracked by members, so repeated signals do not open a second one. The view also
 * owns the presenter, which fixes the order of destruction.
 */
#include "ui/main/ContentView.h"

#include "ui/adoption/AdoptionSheets.h"
#include "ui/adoption/BatchAdoptView.h"
#include "ui/main/ActionButtons.h"
#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/AddressField.h"
#include "ui/main/banners/BannerStack.h"
#include "ui/main/BottomMessages.h"
#include "ui/main/drops/AdoptDropZone.h"
#include "ui/main/DropsPresenter.h"
#include "ui/main/LabelField.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/MainFooter.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/preview/FailurePanel.h"
#include "ui/main/preview/PreviewSection.h"
#include "ui/main/QualitySentence.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/QueueListView.h"
#include "ui/main/rules/GuidedTour.h"
#include "ui/main/SetupSheet.h"
#include "ui/main/SheetBackdrop.h"
#include "ui/widgets/TabChain.h"
#include "ui/main/tour/SkipHint.h"
#include "ui/main/tour/WelcomeCard.h"
#include "ui/playlist/PlaylistDialog.h"
#include "ui/playlist/PlaylistDialogModel.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowSlot.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/RevealFile.h"
#include "ui/widgets/UpdateLogSection.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

// The presenter is used throughout the initialiser list, so it must not be null. The navigator is
// kept as a pointer and captured by the connections below, so it has to outlive this view.
ContentView::ContentView(MainWindowPresenter *presenter, WindowNavigator &navigator, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_navigator(&navigator)
    , m_column(new QVBoxLayout(this))
    , m_downloadArea(new QWidget(this))
    , m_address(new AddressField(presenter->addressEntry(), m_downloadArea))
    , m_sentence(new QualitySentence(presenter->sentence(), presenter->addressEntry(), m_downloadArea))
    , m_label(new LabelField(presenter->label(), presenter->sourceDraft(), presenter->addressEntry(), presenter->tour(),
                             presenter->settings(), this))
    , m_buttons(new ActionButtons(presenter, presenter->addressEntry(), this))
    , m_messages(new BottomMessages(presenter->messages(), this))
    , m_banners(new BannerStack(presenter->updateReminder(), presenter->tour(), this))
    , m_updateLog(new UpdateLogSection(presenter->tools(), this))
    , m_dropZone(new AdoptDropZone(presenter->tour(), this))
    , m_dropSpace(new QWidget(this))
    , m_plainSpace(new QWidget(this))
    , m_welcome(nullptr)
    , m_skipHint(nullptr)
{
    // Hands ownership of the presenter to the view. The destructor depends on this when it clears
    // the widgets first.
    m_presenter->setParent(this);
    setFixedSize(480, 640);

    QVBoxLayout *column = m_column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(m_banners);
    column->addSpacing(24);
    column->addWidget(MainStyle::label(QStringLiteral("Corvantis"), 24, Tone::Primary, QFont::Bold, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(20);

    auto *area = new QVBoxLayout(m_downloadArea);
    area->setContentsMargins(24, 0, 24, 0);
    area->setSpacing(16);
    area->addWidget(m_address);
    area->addWidget(m_sentence);
    column->addWidget(m_downloadArea);
    column->addSpacing(16);

    m_label->setContentsMargins(24, 0, 24, 12);
    column->addWidget(m_label);

    m_updateLog->setContentsMargins(24, 0, 24, 12);
    column->addWidget(m_updateLog);
    // Here come the queue, then the preview (refreshQueue, refreshPreview).
    // With nothing queued and nothing previewed the drop zone sits between two flexible spaces;
    // otherwise one flexible space takes the room.
    auto *dropColumn = new QVBoxLayout(m_dropSpace);
    dropColumn->setContentsMargins(24, 0, 24, 0);
    dropColumn->setSpacing(0);
    dropColumn->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    dropColumn->addWidget(m_dropZone);
    dropColumn->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_dropSpace->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_plainSpace->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Both spaces have the same stretch, but refreshPreview shows only one of them at a time, so
    // the visible one takes the spare height and keeps the buttons at the bottom.
    column->addWidget(m_dropSpace, 1);
    column->addWidget(m_plainSpace, 1);

    m_buttons->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_buttons);
    column->addWidget(m_messages);
    column->addWidget(new MainFooter(presenter, this));

    // Over the whole column: the tour's welcome card and, at the top, the hint left after a skip.
    m_welcome = new WelcomeCard(presenter->tour(), this);
    m_skipHint = new SkipHint(presenter->tour(), this);
    // The address field refuses drops, so a drag over it is handled by this view like one anywhere
    // else.
    setAcceptDrops(true);

    connect(m_dropZone, &AdoptDropZone::fileChosen, m_presenter->drops(), &DropsPresenter::adoptPickedFile);
    connect(m_presenter->queueList(), &QueueListPresenter::previewChanged, this, &ContentView::refreshPreview);
    connect(m_presenter->queueList(), &QueueListPresenter::queueChanged, this, &ContentView::refreshQueue);
    // The preview follows queue changes too, since refreshPreview also settles whether the drop
    // zone is shown. Slots run in the order they were connected, so the queue list is in place
    // before this.
    connect(m_presenter->queueList(), &QueueListPresenter::queueChanged, this, &ContentView::refreshPreview);
    connect(m_presenter->addressEntry(), &AddressEntryPresenter::playlistChanged, this, &ContentView::presentPlaylist);
    connect(m_presenter, &MainWindowPresenter::reportRequested, this, [navigator = &navigator](const QString &timeline) {
        navigator->showHistory(HistoryTab::SourceReport, timeline);
    });
    connect(m_presenter, &MainWindowPresenter::demoHistoryWindowRequested, this,
            [navigator = &navigator] { navigator->showHistory(HistoryTab::History, QString(), true); });
    connect(m_presenter, &MainWindowPresenter::showSetupChanged, this, &ContentView::presentSetup);
    connect(m_presenter, &MainWindowPresenter::integrityFailedChanged, this, &ContentView::presentIntegrityAlert);
    connect(m_presenter->drops(), &DropsPresenter::adoptionChanged, this, &ContentView::presentAdoption);
    connect(m_presenter, &MainWindowPresenter::layoutChanged, this, &ContentView::refreshLayout);
    connect(m_presenter, &MainWindowPresenter::bringForwardRequested, this, &ContentView::bringWindowForward);
    connect(m_presenter, &MainWindowPresenter::revealFileRequested, this,
            [this](const QString &path) { RevealFile::show(path, this); });
    connect(m_presenter, &MainWindowPresenter::helpWindowRequested, this, [navigator = &navigator](const QString &anchor) {
        navigator->showHelp(anchor.isEmpty() ? std::nullopt : std::optional<QString>(anchor));
    });
    connect(m_presenter, &MainWindowPresenter::historyWindowRequested, this,
            [navigator = &navigator] { navigator->showHistory(HistoryTab::History); });
    connect(presenter->tour(), &GuidedTour::settingsWindowRequested, this,
            [navigator = &navigator] { navigator->showSettings(); });
    // The signals above report only later changes; these calls bring the view in line with
    // whatever the presenter already holds, such as items queued before the window was built.
    refreshLayout();
    refreshQueue();
    refreshPreview();
}

// Deleting a child removes it from the parent's list, so the loop below finds another one each
// time and ends when no direct child widget is left. The presenter is then destroyed by the base
// class along with the remaining children.
ContentView::~ContentView()
{
    // Taken off first so that no application event passes through eventFilter while the children
    // are being deleted.
    if (m_keyMonitorInstalled)
        qApp->removeEventFilter(this);
    // The widgets that show the presenter go before it, also those built after it became a child:
    // the queue behind it still signals while it goes.
    while (QWidget *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

// Returns the list, building it on the first call, so calling this has a side effect on the
// layout; code that only wants to know whether it exists tests m_queue instead.
QueueListView *ContentView::queueList()
{
    if (!m_queue) {
        m_queue = new QueueListView(m_presenter->queueList(), this);
        // Placed relative to the update log, while the preview is placed relative to the drop
        // space. The order log, queue, preview therefore holds whichever of the two is built
        // first.
        m_column->insertWidget(m_column->indexOf(m_updateLog) + 1, m_queue);
        // Tab reaches it where it did when the column was built with it.
        TabChain::placeAfter(m_queue, m_label);
    }
    return m_queue;
}

PreviewSection *ContentView::previewSection()
{
    if (!m_preview) {
        m_preview = new PreviewSection(m_presenter->preview(), m_presenter->sourceDetails(), m_presenter->helpPulse(),
                                       m_presenter->settings(), this);
        m_preview->setContentsMargins(24, 0, 24, 8);
        // The section can be asked for while nothing is previewed, and must then start hidden.
        m_preview->setVisible(m_presenter->queueList()->previewFilePath().has_value());
        m_column->insertWidget(m_column->indexOf(m_dropSpace), m_preview);
        TabChain::placeAfter(m_preview, m_updateLog);
        // Connected inside the creation branch, so one click opens help once however often this
        // method is called.
        connect(m_preview->failurePanel(), &FailurePanel::helpRequested, this,
                [navigator = m_navigator] { navigator->showHelp(); });
    }
    return m_preview;
}

SetupSheet *ContentView::setupSheet() const
{
    return m_setup;
}

PlaylistDialog *ContentView::playlistDialog() const
{
    return m_playlist;
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown again after hiding. The flag pairs each installation with one removal
    // in hideEvent or the destructor.
    if (!m_keyMonitorInstalled) {
        qApp->installEventFilter(this);
        m_keyMonitorInstalled = true;
    }
    // Runs at every show event, not just the first.
    m_presenter->appear();
}

void ContentView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // While hidden, the view has no use for the application's key presses.
    if (m_keyMonitorInstalled) {
        qApp->removeEventFilter(this);
        m_keyMonitorInstalled = false;
    }
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys move the label suggestion highlight whichever control of this window has
    // the keyboard, but only while suggestions are listed and this window is the active one.
    if (event->type() == QEvent::KeyPress && window()->isActiveWindow()) {
        // The filter sits on the application and sees key presses for other windows too, hence the
        // active window test before this. The cast is valid because the event type was checked.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Down moves by 1 and Up by -1. When moveSelection returns true the key is consumed; when
        // it returns false the key travels on to the control that has the keyboard, so arrows keep
        // their usual effect there.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_presenter->label()->moveSelection(key == Qt::Key_Down ? 1 : -1))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() && !data->hasText())
        return;
    // Without accepting the enter event, Qt would deliver no drop here. Only the presence of URLs
    // or text is checked; what they mean is left to handleDrop.
    event->acceptProposedAction();
    m_dropZone->setDropTargeted(true);
}

void ContentView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_dropZone->setDropTargeted(false);
}

void ContentView::dropEvent(QDropEvent *event)
{
    // A drop ends the drag without a leave event, so the highlight has to be cleared here as well.
    m_dropZone->setDropTargeted(false);
    // The result tells the drag's source whether its data was taken.
    if (m_presenter->drops()->handleDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ContentView::presentSetup(bool shown)
{
    // A false value does not close an open sheet; it is simply ignored, as is a second request
    // while one is up.
    if (!shown || m_setup)
        return;
    m_setup = new SetupSheet(m_presenter->tools(), this);
    m_setup->setAttribute(Qt::WA_DeleteOnClose);
    // However the dialog ends, finished resets the presenter's flag, so that setup can be
    // requested again later.
    connect(m_setup, &QDialog::finished, m_presenter, [this] { m_presenter->setShowSetup(false); });
    m_setup->open();
}

void ContentView::presentIntegrityAlert(bool failed)
{
    // Only a failure opens the alert, and only one alert exists at a time.
    if (!failed || m_integrityAlert)
        return;
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("core tools appear damaged"),
                                  QStringLiteral("core tools appear damaged"), QMessageBox::NoButton, this);
    alert->setInformativeText(QStringLiteral(
        "this can happen if a download was interrupted or a file was corrupted. reinstalling should fix it."));
    QPushButton *reinstall = alert->addButton(QStringLiteral("reinstall now"), QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("cancel"), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Comparing with the reinstall button makes every other way of closing, such as Escape, count
    // as cancel.
    connect(alert, &QMessageBox::finished, m_presenter, [this, alert, reinstall] {
        m_presenter->closeIntegrityAlert(alert->clickedButton() == reinstall);
    });
    m_integrityAlert = alert;
    // open() returns at once, so the answer arrives through finished and not as a return value.
    alert->open();
}

void ContentView::presentAdoption()
{
    DropsPresenter *drops = m_presenter->drops();
    // One adoption sheet at a time. The cast yields null for the single-file sheet, so only a
    // batch sheet is dismissed from here.
    if (m_adoptionSheet) {
        // The batch sheet's close actions only ask; it goes once the presenter lets its files go.
        auto *batch = qobject_cast<BatchAdoptView *>(m_adoptionSheet.data());
        if (batch && !drops->batchAdoptFiles())
            batch->dismiss();
        return;
    }
    QDialog *sheet = nullptr;
    // A single external file takes precedence over a batch if both are set.
    if (const auto item = drops->externalFileItem()) {
        // The sheet gets the bare file name as well as the path: "/a/b/clip.mp4" gives "clip.mp4".
        // Its callback clears the presenter's item.
        sheet = new ExternalFileAdoptionView(QFileInfo(item->path).fileName(), item->path, QString(),
                                             [this] { m_presenter->drops()->setExternalFileItem(std::nullopt); },
                                             m_presenter->library(), m_presenter->settings(), this);
    } else if (const auto files = drops->batchAdoptFiles()) {
        sheet = new BatchAdoptView(*files, [this] { m_presenter->drops()->setBatchAdoptFiles(std::nullopt); },
                                   AdoptionServices{m_presenter->library(), m_presenter->settings()}, this);
    }
    // The signal also comes when adoption state is cleared, and then there is nothing to open.
    if (!sheet)
        return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Recorded before opening, so a further adoptionChanged finds this sheet instead of building
    // another.
    m_adoptionSheet = sheet;
    sheet->open();
}

// playlistChanged also fires when a probe starts and ends, so the dialog flag decides. At a
// probe's start the flag is normally down with no dialog open, and nothing happens.
void ContentView::presentPlaylist()
{
    AddressEntryPresenter *entry = m_presenter->addressEntry();
    if (!entry->showPlaylistDialog()) {
        // Each answer closes the dialog through the presenter.
        if (m_playlist)
            m_playlist->dismiss();
        return;
    }
    // After a probe that found a list, the signal arrives twice: the first opens the dialog, the
    // second, from the end of checking, stops here.
    if (m_playlist)
        return;
    // Created without a parent because the dialog needs it in its constructor; the dialog becomes
    // its parent right after, so both are deleted together. The current label text is passed in as
    // well.
    auto *answers = new PlaylistDialogModel(entry->playlistItems(), entry->playlistSingleURL(), m_presenter->label()->text());
    // Each of these three slots lowers the dialog flag and emits playlistChanged, which leads back
    // here and dismisses the dialog.
    connect(answers, &PlaylistDialogModel::confirmed, entry, &AddressEntryPresenter::confirmPlaylist);
    connect(answers, &PlaylistDialogModel::singleChosen, entry, &AddressEntryPresenter::playlistSingleOnly);
    connect(answers, &PlaylistDialogModel::cancelled, entry, &AddressEntryPresenter::cancelPlaylist);
    m_playlist = new PlaylistDialog(answers, this);
    answers->setParent(m_playlist);
    m_playlist->setAttribute(Qt::WA_DeleteOnClose);
    new SheetBackdrop(m_playlist, this);
    m_playlist->open();
}

// Builds the list once the queue has its first item. A queue that empties later does not remove
// it.
void ContentView::refreshQueue()
{
    // The list keeps itself up to date once it is there.
    if (!m_queue && !m_presenter->queueList()->items().isEmpty())
        queueList();
}

void ContentView::refreshPreview()
{
    const QueueListPresenter *queue = m_presenter->queueList();
    const std::optional<QString> file = queue->previewFilePath();
    // The section is built only when there is a file, and receives it before being made visible.
    if (file)
        previewSection()->setFile(*file, queue->previewFilename(), queue->previewVideoId());
    // Tested directly rather than through previewSection(), which would build the section merely
    // to hide it.
    if (m_preview)
        m_preview->setVisible(file.has_value());
    const bool dropZone = m_presenter->drops()->showAdoptDropZone();
    // Exactly one of the two spaces is visible after this, whatever was shown before.
    m_dropSpace->setVisible(dropZone);
    m_plainSpace->setVisible(!dropZone);
}

void ContentView::bringWindowForward()
{
    // The first window titled "Corvantis" or holding the keyboard, in the application's order.
    for (QWidget *candidate : applicationWindows()) {
        // Hidden windows are passed over. With no match, nothing is brought forward.
        if (candidate->isVisible()
            && (candidate->windowTitle() == QLatin1String("Corvantis") || candidate->isActiveWindow())) {
            frontWindow(candidate);
            return;
        }
    }
}

// The label field is outside m_downloadArea, so hiding the area removes the address and the
// sentence but leaves the label in place.
void ContentView::refreshLayout()
{
    m_downloadArea->setVisible(m_presenter->downloadAreaVisible());
    m_updateLog->setVisible(m_presenter->updateLogVisible());
}
