#pragma once

#include <QUrl>

// The maker's page: the address the main window's footer links and every report ends with.
// Built from the endpoint table, so any thread may ask.
namespace ProjectAnalysis {

QUrl makerPage();

} // namespace ProjectAnalysis
