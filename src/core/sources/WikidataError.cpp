/*
 * Keeps the message also as UTF-8 bytes, so that what() has storage to point to.
 */
#include "core/sources/WikidataError.h"

WikidataError::WikidataError(const QString &message) : m_message(message), m_what(message.toUtf8())
{
}
