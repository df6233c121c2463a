#pragma once

#include <QString>

// When this binary was configured, in UTC ("2026-12-13T08:36:15Z"). It lives in one generated
// source file: a compile definition would change every object file's flags at each configure
// and rebuild the whole tree.
QString buildTimestampUtc();
