#include "ui/main/MainWindow.h"

#include "core/base/AppBus.h"
#include "ui/main/AddressField.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/widgets/ScreenFit.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

Q_LOGGING_CATEGORY(lcAddress, "corvantis.address", QtWarningMsg)

namespace {

// Text editing commands act on whichever field has the keyboard, in any window.
void sendToFocusWidget(const char *slot)
{
    QWidget *target = QApplication::focusWidget();
    if (target && target->metaObject()->indexOfMethod((QByteArray(slot) + "()").constData()) >= 0)
        QMetaObject::invokeMethod(target, slot);
}

QAction *addAppWideAction(QMenu *menu, const QString &text, const QList<QKeySequence> &keys)
{
    QAction *action = menu->addAction(text);
    action->setShortcuts(keys);
    // Reachable from every window of the application, not only while this one is active.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

} // namespace

MainWindow::MainWindow(MainWindowPresenter *presenter, WindowNavigator &navigator, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Corvantis"));
    setObjectName(QStringLiteral("main"));
    m_content = new ContentView(presenter, navigator, this);
    m_address = m_content->addressField()->lineEdit();
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("mainScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(m_content);
    setCentralWidget(scroll);
    buildMenus();
    fitToScreen();

    connect(&AppBus::shared(), &AppBus::openURL, this, &MainWindow::receiveAddress);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A tour stop in progress in this window is wound back so that the tour resumes whole.
    m_content->presenter()->windowClosed();
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        fitToScreen();
        ScreenFit::placeOver(this, nullptr);
        // A move to a screen of another size or scale fits the window again.
        connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::fitToScreen);
    }
    QMainWindow::showEvent(event);
}

void MainWindow::fitToScreen()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize whole(m_content->width(), m_content->height() + menuBar()->sizeHint().height());
    const QSize room = ScreenFit::room(this).size();
    // A scroll bar takes its room from across the column.
    const bool scrollsDown = whole.height() > room.height();
    const bool scrollsAcross = whole.width() + (scrollsDown ? bar : 0) > room.width();
    if (scrollsDown)
        whole.rwidth() += bar;
    if (scrollsAcross)
        whole.rheight() += bar;
    setFixedSize(whole.boundedTo(room));
}

QString MainWindow::addressText() const
{
    return m_address->text();
}

void MainWindow::receiveAddress(const QString &url)
{
    // The content's presenter has put the address into the field and brought the window forward.
    qCDebug(lcAddress) << "address received:" << url;
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *settings = addAppWideAction(file, QStringLiteral("Settings..."), {QKeySequence(QStringLiteral("Ctrl+,"))});
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    file->addSeparator();
    // The window in front, whichever it is: the main window's own menu is the only menu bar. The
    // keys are named outright, as the platform's standard ones are empty under some themes.
    QAction *closeWindow = addAppWideAction(file, QStringLiteral("Close Window"), {QKeySequence(QStringLiteral("Ctrl+W"))});
    connect(closeWindow, &QAction::triggered, this, [] {
        if (QWidget *front = QApplication::activeWindow())
            front->close();
    });
    QAction *quit = addAppWideAction(file, QStringLiteral("Quit"), {QKeySequence(QStringLiteral("Ctrl+Q"))});
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    const struct { const char *text; QKeySequence::StandardKey key; const char *slot; } editing[] = {
        {"Cut", QKeySequence::Cut, "cut"},
        {"Copy", QKeySequence::Copy, "copy"},
        {"Paste", QKeySequence::Paste, "paste"},
        {"Select All", QKeySequence::SelectAll, "selectAll"},
    };
    for (const auto &item : editing) {
        if (item.key == QKeySequence::SelectAll)
            edit->addSeparator();
        QAction *action = edit->addAction(QString::fromLatin1(item.text));
        action->setShortcuts(item.key);
        const char *slot = item.slot;
        connect(action, &QAction::triggered, this, [slot] { sendToFocusWidget(slot); });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("Check for App Updates...")), &QAction::triggered, this,
            &MainWindow::checkForUpdatesRequested);
    help->addSeparator();
    connect(help->addAction(QStringLiteral("Take the Tour")), &QAction::triggered, this,
            &MainWindow::takeTourRequested);
    QAction *helpItem = addAppWideAction(help, QStringLiteral("Corvantis Help"),
                                         {QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1)});
    connect(helpItem, &QAction::triggered, this, &MainWindow::helpRequested);
    help->addSeparator();
    QAction *about = help->addAction(QStringLiteral("About Corvantis"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::aboutRequested);
}
