#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Which listed file a Pro Tools clip plays, for every clip of one session: the listed file whose
// name without extension is the clip's name, or that name without a trailing "_<take>", or the
// longest such name the clip's name begins with; else the clip's name itself. Built once per
// session, so each clip costs a few look-ups rather than a pass over every file. Pure; one thread.
class ClipFileResolver
{
public:
    explicit ClipFileResolver(const QStringList &fileNames);

    QString resolve(const QString &clipName);

private:
    QHash<QString, QString> m_byStem;        // of two files sharing a stem, the first listed
    QList<qsizetype> m_stemLengths;          // the distinct stem lengths, longest first
    QHash<QString, QString> m_resolved;      // clip name -> file, for clips met before
};
