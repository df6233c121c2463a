#pragma once

#include <QByteArray>
#include <QString>

// While it lives, the runtime folder is one where no private folder can be had: its "Corvantis"
// is a file that is not this process's to use, and the runtime path is so long that no fresh
// folder's name fits beside it, so Paths::privateTempFolder() gives none. The path is made below
// `root` (a test's temporary home); the runtime folder the test had comes back at the end.
class NoPrivateFolder
{
public:
    explicit NoPrivateFolder(const QString &root);
    ~NoPrivateFolder();
    NoPrivateFolder(const NoPrivateFolder &) = delete;
    NoPrivateFolder &operator=(const NoPrivateFolder &) = delete;

    QString runtimeFolder() const { return m_runtime; }
    // Whether the folder could be set up; false only on a file system with shorter path limits.
    bool ready() const { return m_ready; }

private:
    QString m_runtime;
    QByteArray m_saved;
    bool m_ready = false;
};
