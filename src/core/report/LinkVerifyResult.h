#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// One address of a link check and how it answered, and the rules that turn a batch of them into
// what the check shows: the rows collected from an analysis, the status of an answer, the
// dead-link line. Plain values and pure functions; any thread.
namespace ProjectAnalysis {

struct LinkVerifyResult
{
    enum class Status {
        Checking, // every row starts here
        Live,
        Dead,
        Unknown,
    };

    QUuid id = QUuid::createUuid(); // new for every row of every run
    QString url;   // trimmed; what is requested and shown
    QString title; // the source's title, or its file name when the title is empty
    Status status = Status::Checking;
};

// "checking...", "live", "dead", "unknown".
QString toString(LinkVerifyResult::Status status);

} // namespace ProjectAnalysis
