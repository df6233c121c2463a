#pragma once

#include "core/base/Defaults.h"
#include "core/records/OriginalSourceDraft.h"
#include "ui/main/rules/TourState.h"
#include "ui/main/rules/TourWindow.h"

#include <QObject>
#include <QTimer>

class Library;

// The main window's part of the guided tour: the welcome card, the main-window, adoption and
// labels stops, a banner with the way on and out while the tour stands in another window, and
// the hint shown after a skip. Its state is the tour's shared keys, so a step
// taken in another window shows here at once; only the adoption page is this window's own.
// GUI thread only.
class GuidedTour final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuidedTour)

public:
    // How long the skip hint stays; tests shorten it.
    static constexpr int skipHintMs = 4000;

    // The window must outlive the tour; settings hold the tour's keys.
    GuidedTour(Defaults &settings, Library &library, TourWindow *window, QObject *parent = nullptr);
    ~GuidedTour() override;

    TourPosition position() const;
    int adoptPage() const { return m_adoptPage; }
    bool cardVisible() const { return position().stop == TourStop::Card; }
    bool skipHintVisible() const;
    // The adoption drop zone breathes on the first page of the adoption stop.
    bool adoptDropGlow() const;
    // The address field and the quality sentence step aside on the later adoption pages.
    bool downloadAreaVisible() const;
    // Drops are taken only before the tour starts and after it ends (or while its keys hold
    // values outside the tour, which show no stop).
    bool acceptsDrops() const;

    // The welcome card.
    void takeTour();
    void skipCard();
    // The banner buttons of the current stop; outside the tour they do nothing. The stops that
    // belong to the history & reports and settings windows are offered here too, so whatever
    // window the tour opened, the user can always go on or leave from the main window.
    void next();
    void previous();
    void skipTour();

    // The window is going away: an adoption stop in progress is wound back.
    void windowClosed();
    void setSkipHintDelayForTesting(int ms) { m_hintTimer.setInterval(ms); }

Q_SIGNALS:
    void positionChanged();
    void skipHintVisibleChanged(bool visible);
    // The labels stop hands over to the settings window, open on its first pane.
    void settingsWindowRequested();

private:
    void setAdoptPage(int page);
    void closeEditor();
    void leaveAdoption();
    void skip();
    void onKeyChanged(Defaults::Key key);

    Defaults &m_settings;
    Library &m_library;
    TourWindow *m_window;
    int m_adoptPage = 0;
    bool m_wasAdopting = false;
    QTimer m_hintTimer;
};

// The stock-agency example the adoption stop fills the editor with.
OriginalSourceDraft tourStockDemoDraft();
