#pragma once

#include <QString>

// Paths of the checkout and the build that tests need. They are defined in small generated sources
// rather than as definitions or macros in headers, so that only those sources carry this clone's
// absolute paths and the compiler cache shares every other test object between clones.
namespace TestPaths {

// The checked-in fixtures (tests/fixtures).
QString fixtures();

// The built program, and the file manager that the desktop-service tests' private bus starts;
// defined in the application tests only, the ones that start them.
QString program();
QString fakeFileManager();

} // namespace TestPaths
