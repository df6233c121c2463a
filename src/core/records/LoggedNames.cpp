#include "core/records/LoggedNames.h"

LoggedNames::LoggedNames(std::initializer_list<QString> names)
{
    for (const QString &name : names)
        add(name);
}

LoggedNames::LoggedNames(const QSet<QString> &names)
{
    for (const QString &name : names)
        add(name);
}

quint64 LoggedNames::hashOf(const QString &name)
{
    return quint64(qHash(name, size_t(0x51ed270b27a3c5d9ULL)));
}

void LoggedNames::add(const QString &filename)
{
    if (filename.isEmpty())
        return;
    insert(filename);
    if (filename.contains(QLatin1Char('\'')))
        insert(QString(filename).remove(QLatin1Char('\'')));
}
