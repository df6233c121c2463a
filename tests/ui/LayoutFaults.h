#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// Walks a shown window and lists what a reader would find cut: a label, button or field lower
// than its font's line, one narrower than its text where nothing elides it by design, text
// shortened with "…" (chart labels included), and a child that lies outside the widget holding it,
// where no scroll bar reaches it.
// `elidedByDesign` holds the object names of the labels and buttons, or of the parts holding them,
// that shorten their text on purpose.
QStringList layoutFaults(QWidget *window, const QSet<QString> &elidedByDesign = {});

// Texts that a layout has to survive: underscores and descenders, a 240-character name without a
// break, wide letters, a right-to-left override and a line break.
namespace HardTexts {
QString descenders();   // "track_20_gjpqy.mp3"
QString unbroken();     // 240 characters, no break opportunity
QString wide();         // "WWWW…" words
QString rightToLeft();  // holds U+202E
} // namespace HardTexts
