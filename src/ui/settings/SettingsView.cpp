#include "ui/settings/SettingsView.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/AppUpdateManager.h"
#include "ui/settings/AdvancedPanePresenter.h"
#include "ui/settings/AdvancedSettingsView.h"
#include "ui/settings/AttributionFormatPresenter.h"
#include "ui/settings/AttributionFormatSettings.h"
#include "ui/settings/DiagnosticsPanePresenter.h"
#include "ui/settings/DiagnosticsSettingsView.h"
#include "ui/settings/GeneralPanePresenter.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/LibraryPaneBackend.h"
#include "ui/settings/LibraryPanePresenter.h"
#include "ui/settings/LibrarySettingsView.h"
#include "ui/settings/ProxyPanePresenter.h"
#include "ui/settings/ProxySettingsView.h"
#include "ui/settings/SettingsServices.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowServices.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWidth = 500;

struct TabEntry
{
    const char *label;
    Symbol symbol;
};

// In tag order: the tag of a tab is its index.
constexpr TabEntry kTabs[SettingsView::TabCount] = {
    {"General", Symbol::Gear},
    {"Library", Symbol::ExternalDrive},
    {"Proxies", Symbol::FilmStack},
    {"Diagnostics", Symbol::WrenchAndScrewdriver},
    {"Attribution", Symbol::TextQuote},
    {"Advanced", Symbol::SliderHorizontal3},
};

// Shares the window's fixed width between the tabs, so all six stay in view side by side: each tab
// gets what its icon and label need, and the room left over is shared evenly. (Equal shares gave a
// long label less than it needs, and it ran over the icon of the tab beside it.)
class EvenTabBar final : public QTabBar
{
public:
    EvenTabBar(int totalWidth, QWidget *parent)
        : QTabBar(parent)
        , m_totalWidth(totalWidth)
    {
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        const QSize natural = QTabBar::tabSizeHint(index);
        const int tabs = std::max(count(), 1);
        const int spare = m_totalWidth - needed();
        // The last tab takes what the division leaves, so the six fill the width exactly.
        const int share = spare / tabs + (index == tabs - 1 ? spare % tabs : 0);
        return QSize(std::max(natural.width() + share, 1), natural.height());
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void tabInserted(int index) override
    {
        m_needed = -1;
        QTabBar::tabInserted(index);
    }
    void tabRemoved(int index) override
    {
        m_needed = -1;
        QTabBar::tabRemoved(index);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_needed = -1;
        QTabBar::changeEvent(event);
    }

private:
    // The natural widths of all the tabs together. Each layout of the bar asks every tab's size, and
    // each tab's share needs all of them: a sum kept until a tab, the font or the style changes
    // spares the bar as many measures of its labels again.
    int needed() const
    {
        if (m_needed < 0) {
            m_needed = 0;
            for (int tab = 0; tab < count(); ++tab)
                m_needed += QTabBar::tabSizeHint(tab).width();
        }
        return m_needed;
    }

    int m_totalWidth;
    mutable int m_needed = -1;
};

class EvenTabs final : public QTabWidget
{
public:
    explicit EvenTabs(QWidget *parent)
        : QTabWidget(parent)
    {
        setTabBar(new EvenTabBar(kWidth - 4, this));
    }
};

// A pane taller than the window (a short screen, a large scale) scrolls; one that fits fills it.
QScrollArea *scrolling(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

SettingsView::SettingsView(const WindowServices &windows, const SettingsServices &services, QWidget *parent)
    : QWidget(parent)
    , m_defaults(windows.settings)
    , m_windows(windows)
    , m_services(services)
    , m_tabs(new EvenTabs(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    // The window's height is the screen's business (its look): the panes scroll in what it gets.
    setFixedWidth(kWidth);
    // All six tabs fit the fixed width side by side; none hides behind scroll arrows.
    m_tabs->tabBar()->setFont(MainStyle::font(10));
    m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 4px; }"));
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);
    m_tabs->setIconSize(QSize(12, 12));

    for (int tag = 0; tag < TabCount; ++tag)
        m_tabs->addTab(scrolling(m_tabs), Symbols::icon(kTabs[tag].symbol, Symbols::primary(this), 12, this),
                       QString::fromLatin1(kTabs[tag].label));

    showStoredTab();
    pane(Tab(m_tabs->currentIndex()));
    // Connected after the first tab is shown: only its pane is built with the window.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tag) {
        if (tag >= 0)
            pane(Tab(tag));
        if (tag >= 0 && tag != m_defaults.settingsSelectedTab())
            m_defaults.setSettingsSelectedTab(tag);
    });
    connect(&m_defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::SettingsSelectedTab)
            showStoredTab();
    });
}

QWidget *SettingsView::pane(Tab tag)
{
    auto *area = qobject_cast<QScrollArea *>(m_tabs->widget(tag));
    if (!area)
        return nullptr;
    if (QWidget *built = area->widget())
        return built;
    Defaults &defaults = m_windows.settings;
    Library &library = m_windows.library;
    QWidget *pane = nullptr;
    if (tag == LibraryTab) {
        auto *backend = new LibraryServicesBackend(library, m_windows.watcher, this);
        backend->setDownloadRunning(m_services.downloadRunning);
        pane = new LibrarySettingsView(new LibraryPanePresenter(*backend, defaults),
                                       [navigator = &m_windows.navigator] { navigator->showStats(); },
                                       m_services.adoptFiles);
    } else if (tag == Attribution) {
        pane = new AttributionFormatSettings(new AttributionFormatPresenter(defaults, library.originalSources()));
    } else if (tag == Proxies) {
        pane = new ProxySettingsView(new ProxyPanePresenter(defaults, [library = &library] { return library->folder(); }),
                                     [navigator = &m_windows.navigator] { navigator->showHistory(HistoryTab::History); });
    } else if (tag == Diagnostics) {
        pane = new DiagnosticsSettingsView(new DiagnosticsPanePresenter(library, defaults, m_windows.diagnostics));
    } else if (tag == Advanced) {
        pane = new AdvancedSettingsView(new AdvancedPanePresenter(defaults));
    } else {
        pane = new GeneralSettingsView(new GeneralPanePresenter(defaults, library, AppUpdateManager::shared()));
    }
    pane->setAutoFillBackground(false);
    area->setWidget(pane);
    return pane;
}

void SettingsView::showStoredTab()
{
    const qint64 stored = m_defaults.settingsSelectedTab();
    // A stored tag that names no tab shows the first one.
    m_tabs->setCurrentIndex(stored >= 0 && stored < TabCount ? int(stored) : General);
}
