#include "core/media/LibraryScanTable.h"

#include <algorithm>

// Twice as many places as keys: a look-up for a key that is not there, as nearly every one in a
// large log is, ends after two or three places, for 5 bytes more a key than a table that is full.
LibraryScanTable::LibraryScanTable(qsizetype keys)
    : m_tags(size_t(std::max<qsizetype>(1, 2 * keys)), kEmpty)
    , m_files(m_tags.size())
{
}
