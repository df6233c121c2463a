#pragma once

#include <QString>

// When this binary was configured, in UTC ("2026-12-13T08:36:15Z"). It lives in one generated
// source file: a compile definition would change every object file's flags at each configure
// and rebuild the whole tree.
QString buildTimestampUtc();

// The build number this binary was configured with (the CMake cache variable
// CORVANTIS_BUILD_NUMBER); empty when none was given.
QString buildNumber();
