// The source report's link check: the run belongs to the screen's model, the sheet only shows it.
#include "ProjectAnalysisModel.h"

#include "report/LinkVerify.h"
#include "report/LinkVerifyRun.h"

void ProjectAnalysisModel::verifyLinks()
{
    if (m_isVerifying)
        return;
    QList<SourceReport::LinkVerifyResult> rows = SourceReport::collectLinks(m_state.result);
    if (rows.isEmpty())
        return;

    // A finished run is dropped with its rows; a running one cannot be here.
    m_verifyRun = std::make_unique<LinkVerifyRun>(rows, m_services.linkTimeoutMs);
    LinkVerifyRun *run = m_verifyRun.get();
    m_verifyResults = std::move(rows);
    Q_EMIT verifyResultsChanged();
    m_isVerifying = true;
    Q_EMIT verifyingChanged(true);
    setShowVerifyLinks(true);

    // The run is a member: it dies with the model, before anything it could reach, and says
    // nothing on the way out.
    connect(run, &LinkVerifyRun::resultChanged, this, [this, run](int index) {
        m_verifyResults[index].status = run->results().at(index).status;
        Q_EMIT verifyResultChanged(index);
    });
    connect(run, &LinkVerifyRun::finished, this, [this] {
        m_isVerifying = false;
        Q_EMIT verifyingChanged(false);
    });
    run->start();
}

void ProjectAnalysisModel::setShowVerifyLinks(bool shown)
{
    if (m_showVerifyLinks == shown)
        return;
    m_showVerifyLinks = shown;
    Q_EMIT verifyLinksShownChanged(shown);
}
