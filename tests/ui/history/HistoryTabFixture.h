#pragma once

#include "../HandedServices.h"
#include "TempHome.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A history tab over a library in a temporary home, made on first use, with the log written by
// the case.
class HistoryTabFixture : public TempHomeTest
{
protected:
    static inline const QByteArray header =
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
        QDir().mkpath(m_library->folder());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
    }

    void TearDown() override
    {
        m_view.reset();
        m_watcher.reset();
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // The library's log holds `rows` under its header, and the library has read it.
    void writeLog(const QByteArray &rows)
    {
        writeFile(m_library->logPath(), header + rows);
        m_library->reloadEntries();
        ASSERT_TRUE(waitFor([this] { return m_library->entriesReady(); }));
    }

    HistoryTabView &view()
    {
        if (!m_view) {
            m_view = std::make_unique<HistoryTabView>(
                new HistoryTabPresenter(HandedServices::over(*m_library, *m_watcher), new HistoryListModel(*m_library)));
            m_view->resize(900, 500);
            m_view->show();
            EXPECT_TRUE(waitFor([this] { return m_view->model()->filesReady() || m_view->model()->entries().isEmpty(); }));
        }
        return *m_view;
    }

    HistoryTabPresenter &tab() { return *view().tabModel(); }
    HistoryListModel &list() { return *view().model(); }

    // As its row shows it (a label set in the window shows before the log is read again).
    HistoryEntry entryNamed(const QString &filename)
    {
        for (int row = 0; row < list().rowCount(); ++row) {
            if (list().entryAt(row).filename == filename)
                return list().entryAt(row);
        }
        for (const HistoryEntry &entry : list().entries()) {
            if (entry.filename == filename)
                return entry;
        }
        ADD_FAILURE() << filename.toStdString();
        return {};
    }

    std::unique_ptr<LibraryWatcher> m_watcher;
    std::unique_ptr<HistoryTabView> m_view;
};
