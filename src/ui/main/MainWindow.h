#pragma once

#include <QMainWindow>

class QLineEdit;
class ToolInstallFlow;

// The main window: the address field, the quality sentence and the download queue live here.
// Its menu commands are signals; the application connects them to what they do.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The install flow is the application's and must outlive the window.
    explicit MainWindow(ToolInstallFlow *tools, QWidget *parent = nullptr);

    QString addressText() const;

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();
    void checkForUpdatesRequested();
    void takeTourRequested();
    void helpRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void receiveAddress(const QString &url);

    QLineEdit *m_address;
};
