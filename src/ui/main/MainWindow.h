#pragma once

#include <QMainWindow>

class ContentView;
class MainWindowPresenter;
class QLineEdit;
class ToolInstallFlow;
class WindowNavigator;

// The main window: the address field, the quality sentence and the download queue live here.
// Its menu commands are signals; the application connects them to what they do.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Shows `presenter`, which the window takes over; the services behind it are the application's.
    // navigator: how the window opens the help and history windows.
    MainWindow(MainWindowPresenter *presenter, WindowNavigator &navigator, QWidget *parent = nullptr);

    QString addressText() const;
    ContentView *content() const { return m_content; }

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();
    void checkForUpdatesRequested();
    void takeTourRequested();
    void helpRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void receiveAddress(const QString &url);
    // As large as the content's fixed column and the menu bar; on a screen too short or too narrow
    // for that (a large scale), as large as the screen allows, the column scrolling.
    void fitToScreen();

    ContentView *m_content;
    QLineEdit *m_address;
    bool m_placed = false;
};
