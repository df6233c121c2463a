#pragma once

#include <QString>

#include <functional>

// Moves a file into the library folder without ever replacing a file there: a rename that refuses
// an existing target, or, across file systems, a copy into a hidden temporary file in the library
// folder renamed onto the target only while the target is free. The source of a copy stays until
// commit(), so a move whose log step fails can be undone with nothing lost.
//
// A value owned by the operation that moves; any thread, one at a time.
class NoReplaceMove
{
public:
    // Renames `from` to `to` only when `to` is free; 0 or an errno value. Tests force the copy
    // path by returning EXDEV.
    using Rename = std::function<int(const QString &from, const QString &to)>;
    static int renameNoReplace(const QString &from, const QString &to);

    enum class Result { Moved, TargetExists, Failed };

    NoReplaceMove(QString source, QString target, Rename rename = &NoReplaceMove::renameNoReplace);

    Result run();
    // The error's description after Failed.
    QString errorString() const { return m_error; }
    // Whether run() took the copy path.
    bool copied() const { return m_copied; }

    // The move stands: a copied source is removed.
    void commit();
    // The move is taken back: a renamed file goes back, a copy is removed.
    void undo();

private:
    QString m_source;
    QString m_target;
    Rename m_rename;
    QString m_error;
    bool m_copied = false;
    bool m_done = false;
};
