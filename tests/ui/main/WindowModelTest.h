#pragma once

#include "WaitFor.h"
#include "FakeQueue.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "ui/main/MainWindowPresenter.h"

#include <QTest>

#include <memory>

// A main window's presenter over a queue that only records, in a temporary home where only the tools
// a test puts in place count, whatever the machine has installed.
class WindowModelTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_queue = new FakeQueue;
        m_library = std::make_unique<Library>(settings());
        // As at start-up: the history is read before the first press of download.
        m_library->reloadEntries();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_library->entriesReady(); }, kEventLimitMs));
        m_model = std::make_unique<MainWindowPresenter>(m_queue, &m_tools, *m_library, settings());
    }

    void TearDown() override
    {
        m_model.reset();
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    ToolInstallFlow m_tools{ToolLocator::process(), settings(), [this] { return library().folder(); }};
    FakeQueue *m_queue = nullptr;
    std::unique_ptr<MainWindowPresenter> m_model;
};
