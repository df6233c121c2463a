#pragma once

class QWidget;

// Keyboard order for parts of a window built after the rest of it. A widget made late joins the
// end of its window's tab chain, and Qt moves only widgets that take focus themselves, one at a
// time; these move a whole part.
namespace TabChain {

// Tab reaches the controls of `part` right after those of `after` (and of whatever `after`
// holds), as if the part had been built just after it.
void placeAfter(QWidget *part, QWidget *after);

} // namespace TabChain
