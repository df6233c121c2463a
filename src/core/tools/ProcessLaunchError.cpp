/*
 * Keeps a UTF-8 copy so that what()'s pointer lives as long as the exception.
 */
#include "core/tools/ProcessLaunchError.h"

ProcessLaunchError::ProcessLaunchError(const QString &message)
    : m_message(message)
    , m_what(message.toUtf8())
{}
