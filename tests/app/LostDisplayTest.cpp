// The program on a display of its own (a private Xvfb): when the display goes away the program
// ends, rather than spinning in the destructors that an exit from inside the windowing layer runs.
#include "TempHome.h"
#include "TestPaths.h"
#include "WaitFor.h"

#include "core/libraryfolder/LibraryMove.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

class LostDisplayTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        for (QProcess *process : {&m_search, &m_program, &m_display})
            stop(*process);
        TempHomeTest::TearDown();
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(kEventLimitMs);
    }

    // A private display on the first free number, which Xvfb itself picks and reports once it
    // accepts connections.
    bool startDisplay()
    {
        m_display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_display.waitForStarted(kEventLimitMs))
            return false;
        QByteArray number;
        while (!number.contains('\n')) {
            if (!m_display.waitForReadyRead(kEventLimitMs))
                return false;
            number += m_display.readAllStandardOutput();
        }
        m_displayName = u':' + QString::fromLatin1(number.trimmed());
        return true;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_displayName);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A program that exit() ends from inside the windowing layer still holds its objects:
        // their leak report is not what this asks. The keyboard library of the X connection
        // copies counted strings with strndup, which the strict string check misreads.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':')
                               + QStringLiteral("detect_leaks=0:strict_string_checks=0"));
        return environment;
    }

    // Waits until the program shows a window of the given title (any visible window of it when
    // empty).
    bool waitForWindow(const QString &title = {})
    {
        m_search.setProcessEnvironment(environment());
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible")};
        if (title.isEmpty())
            arguments << QStringLiteral("--pid") << QString::number(m_program.processId());
        else
            arguments << QStringLiteral("--name") << (u'^' + title + u'$');
        m_search.start(QStringLiteral("xdotool"), arguments);
        return m_search.waitForFinished(kEventLimitMs) && m_search.exitCode() == 0;
    }

    void startProgram()
    {
        installStandInTools();
        m_program.setProcessEnvironment(environment());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(TestPaths::program(), {});
    }

    QProcess m_display;
    QProcess m_program;
    QProcess m_search;
    QString m_displayName;
};

TEST_F(LostDisplayTest, TheProgramEndsWhenItsDisplayGoesAway)
{
    ASSERT_TRUE(startDisplay());
    startProgram();
    ASSERT_TRUE(m_program.waitForStarted(kEventLimitMs));
    ASSERT_TRUE(waitForWindow()) << "the main window never showed";

    m_display.kill();
    ASSERT_TRUE(m_display.waitForFinished(kEventLimitMs));
    // It must end, not spin: a program that outlives the event limit is failing.
    ASSERT_TRUE(m_program.waitForFinished(kEventLimitMs)) << "the program went on after its display was gone";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(m_program.exitCode(), 0);
}

// A library move that a kill cut short before anything moved is undone before the window comes up,
// and a message over the window says so.
TEST_F(LostDisplayTest, AMoveCutShortIsReportedOverTheMainWindow)
{
    const QString from = homePath(QStringLiteral("Movies/Corvantis"));
    writeFile(from + QStringLiteral("/a.mp4"), "clip a");
    writeFile(from + QStringLiteral("/_library/Corvantis_downloads.csv"), "download_date\n");
    writeFile(LibraryMove::journalPath(),
              "{\"from\":\"" + from.toUtf8() + "\",\"to\":\"" + homePath(QStringLiteral("Elsewhere")).toUtf8()
                  + "\",\"names\":[\"_library\",\"a.mp4\"],\"clashes\":[]}");
    ASSERT_TRUE(startDisplay());
    startProgram();
    ASSERT_TRUE(m_program.waitForStarted(kEventLimitMs));
    ASSERT_TRUE(waitForWindow(QStringLiteral("library move"))) << "no message told of the move";
    EXPECT_FALSE(QFile::exists(LibraryMove::journalPath()));
    EXPECT_EQ(readFile(from + QStringLiteral("/a.mp4")), "clip a");
    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(kEventLimitMs));
}

} // namespace
