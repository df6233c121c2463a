#include "core/report/MakerPage.h"

#include "core/base/Endpoints.h"

namespace ProjectAnalysis {

// The maker's page on the code host, the same host the tools come from.
QUrl makerPage()
{
    return Endpoints::url(Endpoint::CodeHostWeb, QStringLiteral("/Pellowick"));
}

} // namespace ProjectAnalysis
