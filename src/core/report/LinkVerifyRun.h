#pragma once

#include "core/report/LinkVerifyResult.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;

// One link check: a HEAD request for every row at once through the run's own network manager,
// each row set from its answer as it arrives. Redirects are followed under WebGuard's rule (never
// from https down to http: that 3xx answer is judged as it stands); one that is refused, loops or
// leads to no answer leaves the row "unknown". A row whose address
// cannot be requested is "unknown" at once; the run then ends on the next turn of the event loop
// if nothing else is pending.
//
// Lives on the thread that made it (the GUI thread in the application) and answers there; owned by
// the report screen's model. Destroying it aborts every request still open and emits nothing more,
// so a screen that goes away mid-run is never called back.
class LinkVerifyRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkVerifyRun)

public:
    static constexpr int standardTimeoutMs = 10000;

    // `timeoutMs`: how long a request may go without any transfer before it counts as unanswered.
    explicit LinkVerifyRun(QList<ProjectAnalysis::LinkVerifyResult> rows, int timeoutMs = standardTimeoutMs,
                           QObject *parent = nullptr);
    ~LinkVerifyRun() override;

    // Sends the requests; call once.
    void start();

    const QList<ProjectAnalysis::LinkVerifyResult> &results() const { return m_rows; }
    // From start() until the last row has its answer.
    bool isRunning() const { return m_started && !m_done; }
    // Requests sent and not yet answered.
    qsizetype pending() const { return m_replies.size(); }

Q_SIGNALS:
    // A row left "checking...".
    void resultChanged(int index);
    // Every row has its answer.
    void finished();

private:
    void settle(int index, ProjectAnalysis::LinkVerifyResult::Status status);
    void onReplyFinished(QNetworkReply *reply);

    QList<ProjectAnalysis::LinkVerifyResult> m_rows;
    const int m_timeoutMs;
    QNetworkAccessManager m_network;
    QHash<QNetworkReply *, int> m_replies; // open request -> its row
    qsizetype m_answered = 0;
    bool m_started = false;
    bool m_starting = false; // inside start()
    bool m_done = false;
};
