#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ProxyPanePresenter;
class QComboBox;
class QLabel;
class QPushButton;

// The settings window's Proxies tab: how proxies are made with a link to the history & reports
// window, the three tier pickers with their lines and "reset to defaults", and the storage rows
// with "reveal" and "delete all proxies" behind a confirmation. Each time it comes into view it
// counts the proxy folder again. It only shows its presenter. GUI thread; a page of the settings
// window, owning its presenter.
class ProxySettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProxySettingsView)

public:
    // Takes the presenter over. showHistory opens the history & reports window on its history tab
    // (empty: the link does nothing).
    ProxySettingsView(ProxyPanePresenter *presenter, std::function<void()> showHistory, QWidget *parent = nullptr);

    ProxyPanePresenter *presenter() const { return m_presenter; }
    // The delete confirmation while it is shown.
    QMessageBox *deleteConfirmation() const { return m_confirm; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void confirmDelete();

    ProxyPanePresenter *m_presenter;
    std::function<void()> m_showHistory;
    std::array<QComboBox *, 3> m_pickers{};
    std::array<QLabel *, 3> m_lines{};
    QLabel *m_count = nullptr;
    QPushButton *m_delete = nullptr;
    QPointer<QMessageBox> m_confirm;
};
