#pragma once

#include "core/timeline/MatchedSource.h"

#include <QList>
#include <QString>

class Defaults;

// What the two overlay timeline writers share: the attribution titles of an analysis, one per
// appearance of a source, and the characters their XML leaves out. Pure functions; any thread.
namespace OverlayTitles {

struct Title
{
    QString text; // unescaped
    qint64 startFrame = 0;
    qint64 endFrame = 0;
};

// One title per appearance (from the smaller frame of its range to the larger, so never of
// negative length; a range whose length does not fit 64 bits gives none): first every identified source's credit (computed once per source),
// then every stock source's display name after `stockPrefix`; each source's appearances in their
// order. Sorted by start frame, stably, so equal starts keep that order.
QList<Title> collect(const Defaults &settings, const QList<MatchedSource> &sources,
                     const QList<MatchedSource> &stockSources, const QString &stockPrefix);

// The largest end frame, or 0 without titles.
qint64 lastEndFrame(const QList<Title> &titles);

// Text without the characters that XML 1.0 cannot hold at all (control characters other than
// tab, line feed and carriage return; U+FFFE, U+FFFF, lone surrogates): a single one makes the
// whole timeline unreadable to an editing program. The writer escapes the rest.
QString xmlText(const QString &text);

} // namespace OverlayTitles
