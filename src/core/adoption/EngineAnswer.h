#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// One metadata question to the download engine: the six fields an adoption logs (id, title,
// uploader id, channel, uploader, upload date) for one page address, nothing downloaded. The
// engine is the one downloads run, and a tool-folder copy only after its pin check. Blocking:
// call it on a worker thread. Single-file and batch adoption both ask through it.
namespace EngineAnswer {

// The engine's 17 arguments for the address; the address follows "--", so it can never be read
// as an option.
QStringList engineArguments(const QString &address);

struct Answer
{
    enum class Kind {
        Answered,    // exit 0 and at least six printed lines
        NotAnswered, // a non-zero exit, fewer than six lines, or stopped at its time limit
        Unreachable, // no engine, a copy failing its pin, or a launch failure (`error` says which)
    };
    Kind kind = Kind::NotAnswered;
    QStringList lines;   // standard output, as printed
    int status = 0;
    QString stderrText;  // standard error, lines joined by line feeds
    QString stderrTail;  // its scrubbed last four lines, for the diagnostics log
    QString error;       // for Unreachable
};

Answer ask(const QString &address, std::chrono::milliseconds timeLimit);

} // namespace EngineAnswer
