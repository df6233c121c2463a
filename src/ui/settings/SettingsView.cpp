#include "SettingsView.h"

#include "LibraryPaneBackend.h"
#include "LibraryPaneModel.h"
#include "LibrarySettingsView.h"
#include "SettingsServices.h"
#include "base/Defaults.h"
#include "media/LibraryWatcher.h"
#include "records/Library.h"
#include "widgets/Symbols.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct TabSpec
{
    const char *label;
    Symbol symbol;
};

// In tag order: the tag of a tab is its index.
constexpr TabSpec kTabs[SettingsView::TabCount] = {
    {"General", Symbol::Gear},
    {"Library", Symbol::ExternalDrive},
    {"Proxies", Symbol::FilmStack},
    {"Diagnostics", Symbol::WrenchAndScrewdriver},
    {"Attribution", Symbol::TextQuote},
    {"Advanced", Symbol::SliderHorizontal3},
};

} // namespace

SettingsView::SettingsView(const SettingsServices &services, Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_tabs(new QTabWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    setFixedSize(500, 700);

    Library &library = services.library ? *services.library : Library::current();
    LibraryWatcher &watcher = services.watcher ? *services.watcher : LibraryWatcher::shared();
    for (int tag = 0; tag < TabCount; ++tag) {
        QWidget *pane = nullptr;
        if (tag == LibraryTab) {
            auto *backend = new LibraryServicesBackend(library, watcher, this);
            pane = new LibrarySettingsView(new LibraryPaneModel(*backend, defaults), services.showStats,
                                           services.adoptFiles, m_tabs);
        } else {
            pane = new QWidget(m_tabs);
        }
        m_tabs->addTab(pane, Symbols::icon(kTabs[tag].symbol, Symbols::primary(this), 16, this),
                       QString::fromLatin1(kTabs[tag].label));
    }

    showStoredTab();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tag) {
        if (tag >= 0 && tag != m_defaults.settingsSelectedTab())
            m_defaults.setSettingsSelectedTab(tag);
    });
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::SettingsSelectedTab)
            showStoredTab();
    });
}

void SettingsView::showStoredTab()
{
    const qint64 stored = m_defaults.settingsSelectedTab();
    // A stored tag that names no tab shows the first one.
    m_tabs->setCurrentIndex(stored >= 0 && stored < TabCount ? int(stored) : General);
}
