#pragma once

#include <QWidget>

class GeneralPanePresenter;
class PulsingButton;
class QCheckBox;
class QLabel;
class QPushButton;

// The settings window's General tab: the guided tour's last card (while the tour stands at its
// settings stop) or the banner that ends it, then the bookmarklet installer with its pulsing
// button, the application-update controls and the notification switch. It only shows its presenter.
// GUI thread; a page of the settings window, owning its presenter.
class GeneralSettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralSettingsView)

public:
    // Takes the presenter over.
    explicit GeneralSettingsView(GeneralPanePresenter *presenter, QWidget *parent = nullptr);

    GeneralPanePresenter *presenter() const { return m_presenter; }

    QWidget *tourCard() const { return m_card; }
    QWidget *completionBanner() const { return m_banner; }
    PulsingButton *installButton() const { return m_install; }
    QLabel *tryItNow() const { return m_tryItNow; }

private:
    void refresh();
    void paintTryItNow(qreal emphasis);
    void showBanner(bool on);

    GeneralPanePresenter *m_presenter;
    QWidget *m_card = nullptr;
    QLabel *m_tryItNow = nullptr;
    QWidget *m_banner = nullptr;
    PulsingButton *m_install = nullptr;
    QCheckBox *m_autoCheck = nullptr;
    QLabel *m_updateStatus = nullptr;
    QCheckBox *m_showTitle = nullptr;
    bool m_bannerOn = false;
};
