#pragma once

#include <QString>

class QNetworkReply;

// Whether a web service's answer can be read, shared by the sources' clients. Any thread.
namespace HttpAnswer {

// Why an answer is not usable, or empty when it is: no HTTP response at all, or an error status
// (an overloaded or refusing server must read as unreachable, never as "no matches").
QString failure(QNetworkReply &reply);

} // namespace HttpAnswer
