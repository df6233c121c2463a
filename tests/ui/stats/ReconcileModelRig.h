#pragma once

#include "WaitFor.h"
#include "ui/stats/ReconcileResultsPresenter.h"

#include "ReconcileLibrary.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

// A results model over a ReconcileLibrary whose locator answers `candidates` and whose chooser
// records each panel it is asked for and answers `answer` (none cancels).
struct ReconcileModelRig : ReconcileLibrary
{
    ReconcileResultsPresenter model{coordinator, library, watcher};
    QStringList candidates;
    std::optional<QString> answer;
    QList<ReconcileResultsPresenter::Panel> panels;

    explicit ReconcileModelRig(Defaults &settings)
        : ReconcileLibrary(settings)
    {
        model.setLocator([this](const QString &, const QString &) { return candidates; });
        model.setChooser([this](const ReconcileResultsPresenter::Panel &panel, std::function<void(const QString &)> onChosen) {
            panels.append(panel);
            if (answer)
                onChosen(*answer);
        });
    }

    void waitIdle(int milliseconds = kEventLimitMs)
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return model.isIdle(); }, milliseconds));
        QCoreApplication::processEvents();
    }
};
