#pragma once

#include <QPointer>
#include <QWidget>

class HelpPagePresenter;
class PrivacyDetailsView;
class QPushButton;

// The help page's "Privacy" block: what the application connects to, "turn off in Settings" after
// the update-check bullet (only while the application has an updater) and "more details", which
// opens the privacy details sheet over the help window. GUI thread; a child of the help view.
class PrivacySection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrivacySection)

public:
    explicit PrivacySection(HelpPagePresenter *presenter, QWidget *parent = nullptr);

    // Null without an updater.
    QPushButton *settingsLink() const { return m_settingsLink; }
    QPushButton *detailsLink() const { return m_detailsLink; }
    // The sheet while it is open.
    PrivacyDetailsView *detailsSheet() const;

private:
    void openDetails();

    HelpPagePresenter *m_presenter;
    QPushButton *m_settingsLink = nullptr;
    QPushButton *m_detailsLink;
    QPointer<PrivacyDetailsView> m_sheet;
};
