#include "core/report/LinkVerifyRun.h"

#include "core/report/LinkVerify.h"

#include "core/base/WebGuard.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using ProjectAnalysis::LinkVerifyResult;

LinkVerifyRun::LinkVerifyRun(QList<LinkVerifyResult> rows, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_rows(std::move(rows))
    , m_timeoutMs(timeoutMs)
{
}

LinkVerifyRun::~LinkVerifyRun()
{
    // Aborting a reply emits its finished signal at once: cut it loose first, so no answer of a
    // run that is going away reaches a row or a listener.
    const QList<QNetworkReply *> open = m_replies.keys();
    m_replies.clear();
    for (QNetworkReply *reply : open) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
    }
}

void LinkVerifyRun::start()
{
    if (m_started)
        return;
    m_started = true;
    m_starting = true;
    for (int index = 0; index < m_rows.size(); ++index) {
        const std::optional<QUrl> url = ProjectAnalysis::requestableLink(m_rows.at(index).url);
        if (!url) {
            settle(index, LinkVerifyResult::Status::Unknown);
            continue;
        }
        QNetworkRequest request(*url);
        request.setTransferTimeout(m_timeoutMs);
        // A HEAD answer has no body; the cap only stops a server that sends one anyway.
        QNetworkReply *reply = WebGuard::send(m_network, request,
                                              {WebGuard::lookupLimits.maxBytes, std::chrono::milliseconds(3 * m_timeoutMs)},
                                              WebGuard::Verb::Head);
        m_replies.insert(reply, index);
        connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    }
    m_starting = false;
}

void LinkVerifyRun::onReplyFinished(QNetworkReply *reply)
{
    const auto found = m_replies.constFind(reply);
    if (found == m_replies.cend())
        return;
    const int index = found.value();
    m_replies.erase(found);
    reply->deleteLater();
    // The status comes before the error: a 404 or a 500 is reported as an error as well, and it is
    // still an answer. A hop that led nowhere is no answer, though its 3xx came first: a
    // redirect refused (to another scheme, to the local network), one to a closed port, a loop.
    // Only the refused step down from https to http is judged by the 3xx as it stands.
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const WebGuard::Stop stop = WebGuard::stopOf(reply);
    const bool transportFailed = reply->error() != QNetworkReply::NoError && int(reply->error()) < 200;
    // A 3xx that still names where it leads was not followed: Qt stops at a target of another
    // scheme (file:, javascript:) without asking.
    const bool redirectLeftStanding = code.toInt() / 100 == 3 && reply->hasRawHeader("Location");
    if (stop == WebGuard::Stop::Downgrade
        || (stop == WebGuard::Stop::None && !transportFailed && !redirectLeftStanding))
        settle(index, ProjectAnalysis::linkStatus(code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt));
    else
        settle(index, LinkVerifyResult::Status::Unknown);
}

void LinkVerifyRun::settle(int index, LinkVerifyResult::Status status)
{
    m_rows[index].status = status;
    ++m_answered;
    Q_EMIT resultChanged(index);
    if (m_answered < m_rows.size())
        return;
    if (!m_starting) {
        m_done = true;
        Q_EMIT finished();
        return;
    }
    // Every row was settled inside start(): the caller has not even seen the run begin, so the
    // end comes on the next turn of the loop (and never, should the run be gone by then).
    QTimer::singleShot(0, this, [this] {
        m_done = true;
        Q_EMIT finished();
    });
}
