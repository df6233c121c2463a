#pragma once

#include "core/base/Defaults.h"
#include "core/records/Library.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Points HOME and every XDG folder at a fresh temporary folder, so no test reads or writes the
// real home, and stands in for the desktop's openers and session bus. isolateProcess() runs once
// from main(); TempHomeTest gives each test its own home.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    QString root() const { return m_dir->path(); }
    QString path(const QString &relative) const;
    // The standard settings file below this home, the one the application's own settings would
    // use; a test makes its Defaults on it, and lets them go before the home.
    QString settingsFile() const;
    // The same file below the process's own home, where the environment points between homes.
    static QString processSettingsFile();

    static void isolateProcess();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

class TempHomeTest : public ::testing::Test
{
protected:
    TempHomeTest();
    ~TempHomeTest() override;

    // Each set-up makes a fresh home, each tear-down removes it (a case may run both again to
    // start over in a new home).
    void SetUp() override;
    void TearDown() override;

    // The test's settings: one object for the fixture's whole life, so that whatever a member or
    // the library holds stays valid, in the current home's settings file from the set-up to the
    // tear-down and in the process home's before and after, while the fixture is built and goes.
    Defaults &settings() const { return *m_settings; }

    // The test's library, over the temporary home: made at first use (after the case has chosen
    // its folder and written its files), unless the fixture made m_library itself. It goes when
    // the test does, after everything the fixture built over it.
    Library &library() const;

    QString homePath(const QString &relative = {}) const;
    // Writes a file below the temporary home, creating folders on the way.
    QString writeFile(const QString &relative, const QByteArray &contents) const;
    static QByteArray readFile(const QString &path);
    // Executable stand-ins for the engine and the media processor in the tool folder, so the
    // setup sheet stays away; nothing runs them.
    void installStandInTools() const;

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<Defaults> m_settings;
    mutable std::unique_ptr<Library> m_library;
};
