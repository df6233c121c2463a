#pragma once

#include "TempHome.h"
#include "app/AuxiliaryWindows.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "ui/debug/DebugWindowController.h"
#include "ui/help/HelpWindowController.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowServices.h"
#include "ui/stats/StatsWindowController.h"

#include <QWidget>

#include <memory>
#include <optional>

// Hands a test's services to every window controller, as the application does at start-up, and
// takes them back when it goes, with the windows built over them: a window kept hidden by its
// controller never reaches a library or watcher that went with the test.
class HandedServices
{
public:
    // The test's library with a watcher of its own, which goes with this object, the settings the
    // library was given and the process's log.
    explicit HandedServices(Library &library)
        : m_ownWatcher(std::make_unique<LibraryWatcher>(library))
        , m_services(over(library, *m_ownWatcher))
    {
        hand(m_services);
    }
    explicit HandedServices(WindowServices services)
        : m_services(services)
    {
        hand(m_services);
    }
    ~HandedServices()
    {
        hand(std::nullopt);
        for (QWidget *window : {SettingsWindowController::shared().window(), HelpWindowController::shared().window(),
                                HistoryWindowController::shared().window(), StatsWindowController::shared().window(),
                                DebugWindowController::shared().window()})
            delete window;
    }
    HandedServices(const HandedServices &) = delete;
    HandedServices &operator=(const HandedServices &) = delete;

    const WindowServices &services() const { return m_services; }
    Defaults &settings() const { return m_services.settings; }

    // A library and watcher of the test's own, with the settings the library was given, the
    // process's log, and a navigator over the window controllers as the application's.
    static WindowServices over(Library &library, LibraryWatcher &watcher)
    {
        return {library, watcher, library.settings(), DiagnosticsManager::shared(), navigator()};
    }
    // Holds no state of its own beyond the signals' connections, which go with their receivers.
    static WindowNavigator &navigator()
    {
        static auto *process = new WindowNavigator(AuxiliaryWindows::openers());
        return *process;
    }

private:
    static void hand(const std::optional<WindowServices> &services) { AuxiliaryWindows::handServices(services); }

    std::unique_ptr<LibraryWatcher> m_ownWatcher;
    WindowServices m_services;
};

// A test whose windows are built over the test's library and settings and the process's log,
// handed to the window controllers from its set-up to its tear-down.
class HandedServicesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_handed.emplace(library());
    }
    void TearDown() override
    {
        m_handed.reset();
        TempHomeTest::TearDown();
    }

    std::optional<HandedServices> m_handed;
};
