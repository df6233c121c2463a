#pragma once

#include "core/base/Endpoints.h"

#include <QUrl>

// Points every host the batch adoption sheet asks (the connectivity probe, the title look-ups,
// the watch page, the stock agency) at a port where nothing listens: each request fails at once,
// as when offline. Endpoints::clearOverrides() undoes it.
inline void pointAdoptionEndpointsNowhere()
{
    for (Endpoint e : {Endpoint::Connectivity, Endpoint::OEmbed, Endpoint::WatchPage, Endpoint::StockAgency})
        Endpoints::setOverride(e, QUrl(QStringLiteral("http://127.0.0.1:9/")));
}
