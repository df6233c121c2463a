/*
 * Sends what the tools produce to the library folder Paths reports.
 */
#include "BinaryManager.h"

#include "base/Paths.h"

QString BinaryManager::outputDir()
{
    return Paths::libraryFolder();
}
