#include "ContentView.h"

#include "ActionButtons.h"
#include "AddressField.h"
#include "AdoptionSheets.h"
#include "BottomMessages.h"
#include "LabelField.h"
#include "MainFooter.h"
#include "MainStyle.h"
#include "MainWindowModel.h"
#include "QualitySentence.h"
#include "QueueListView.h"
#include "QueueManagerBackend.h"
#include "SetupSheet.h"
#include "help/HelpWindowController.h"
#include "history/HistoryWindowController.h"
#include "platform/FileManager.h"
#include "shell/WindowSlot.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

ContentView::ContentView(MainWindowModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_downloadArea(new QWidget(this))
    , m_address(new AddressField(model, m_downloadArea))
    , m_sentence(new QualitySentence(model, m_downloadArea))
    , m_label(new LabelField(model, this))
    , m_queue(new QueueListView(model, this))
    , m_buttons(new ActionButtons(model, this))
    , m_messages(new BottomMessages(model, this))
{
    m_model->setParent(this);
    setFixedSize(480, 640);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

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

    column->addWidget(m_queue);
    column->addStretch(1);

    m_buttons->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_buttons);
    column->addWidget(m_messages);
    column->addWidget(new MainFooter(model, this));

    connect(m_model, &MainWindowModel::showSetupChanged, this, &ContentView::presentSetup);
    connect(m_model, &MainWindowModel::integrityFailedChanged, this, &ContentView::presentIntegrityAlert);
    connect(m_model, &MainWindowModel::adoptionChanged, this, &ContentView::presentAdoption);
    connect(m_model, &MainWindowModel::layoutChanged, this, &ContentView::refreshLayout);
    connect(m_model, &MainWindowModel::bringForwardRequested, this, &ContentView::bringWindowForward);
    connect(m_model, &MainWindowModel::revealFileRequested, this, [](const QString &path) { FileManager::reveal(path); });
    connect(m_model, &MainWindowModel::helpWindowRequested, this, [] { HelpWindowController::shared().showWindow(); });
    connect(m_model, &MainWindowModel::historyWindowRequested, this,
            [] { HistoryWindowController::shared().showWindow(HistoryTab::History); });
    refreshLayout();
}

ContentView *ContentView::create(QWidget *parent)
{
    return new ContentView(new MainWindowModel(new QueueManagerBackend), parent);
}

ContentView::~ContentView()
{
    if (m_keyMonitorInstalled)
        qApp->removeEventFilter(this);
}

SetupSheet *ContentView::setupSheet() const
{
    return m_setup;
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_keyMonitorInstalled) {
        qApp->installEventFilter(this);
        m_keyMonitorInstalled = true;
    }
    m_model->appear();
}

void ContentView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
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
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_model->label()->moveSelection(key == Qt::Key_Down ? 1 : -1))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::presentSetup(bool shown)
{
    if (!shown || m_setup)
        return;
    m_setup = new SetupSheet(m_model->tools(), this);
    m_setup->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_setup, &QDialog::finished, m_model, [this] { m_model->setShowSetup(false); });
    m_setup->open();
}

void ContentView::presentIntegrityAlert(bool failed)
{
    if (!failed || m_integrityAlert)
        return;
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("core tools appear damaged"),
                                  QStringLiteral("core tools appear damaged"), QMessageBox::NoButton, this);
    alert->setInformativeText(QStringLiteral(
        "this can happen if a download was interrupted or a file was corrupted. reinstalling should fix it."));
    QPushButton *reinstall = alert->addButton(QStringLiteral("reinstall now"), QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("cancel"), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, m_model, [this, alert, reinstall] {
        m_model->closeIntegrityAlert(alert->clickedButton() == reinstall);
    });
    m_integrityAlert = alert;
    alert->open();
}

void ContentView::presentAdoption()
{
    if (m_adoptionSheet)
        return;
    QDialog *sheet = nullptr;
    if (const auto item = m_model->externalFileItem()) {
        sheet = new ExternalFileAdoptionView(QFileInfo(item->path).fileName(), item->path, QString(),
                                             [this] { m_model->setExternalFileItem(std::nullopt); }, this);
    } else if (const auto files = m_model->batchAdoptFiles()) {
        sheet = new BatchAdoptView(*files, [this] { m_model->setBatchAdoptFiles(std::nullopt); }, this);
    }
    if (!sheet)
        return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_adoptionSheet = sheet;
    sheet->open();
}

void ContentView::bringWindowForward()
{
    // The first window titled "Corvantis" or holding the keyboard, in the application's order.
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible()
            && (candidate->windowTitle() == QLatin1String("Corvantis") || candidate->isActiveWindow())) {
            frontWindow(candidate);
            return;
        }
    }
}

void ContentView::refreshLayout()
{
    m_downloadArea->setVisible(m_model->downloadAreaVisible());
}
