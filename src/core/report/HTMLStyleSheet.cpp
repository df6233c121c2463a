#include "core/report/HTMLStyleSheet.h"

#include <QFile>

// The resource's initialiser sits in a static library: naming it keeps the linker from dropping it.
static void initHtmlReportResource()
{
    Q_INIT_RESOURCE(htmlreport);
}

namespace SourceReport {

const QString &htmlReportStyleSheet()
{
    static const QString text = [] {
        initHtmlReportResource();
        QFile file(QStringLiteral(":/report/html-report.css"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

} // namespace SourceReport
