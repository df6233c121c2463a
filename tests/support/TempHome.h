#pragma once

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

    static void isolateProcess();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

class TempHomeTest : public ::testing::Test
{
protected:
    ~TempHomeTest() override;

    void SetUp() override;
    void TearDown() override;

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
    mutable std::unique_ptr<Library> m_library;
};
