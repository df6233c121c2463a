#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QFontMetrics;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The main window's type and colour vocabulary. Sizes are pixel sizes, so the fixed 480 x 640
// window holds its sections whatever the screen's font settings.
namespace MainStyle {

enum class Tone { Primary, Secondary, Tertiary, Accent, Green, Orange };

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monoFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QColor color(const QWidget *w, Tone tone);

// Sets the widget's text colour (and, for buttons, the text colour of its button role).
void setTone(QWidget *w, Tone tone);

// Shows its text as plain text: most labels carry titles, names or paths from outside, and Qt
// would otherwise take any text that looks like markup for markup. A label with markup of its
// own sets its format and escapes what it shows from outside.
QLabel *label(const QString &text, int pixelSize, Tone tone = Tone::Primary,
              QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
// The same, wrapping at word breaks, and quick to answer the layouts' many questions of its height
// (WrappedLabel.h).
QLabel *wrappedLabel(const QString &text, int pixelSize, Tone tone = Tone::Primary,
                     QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
// The height one line of text needs in `metrics`' font: at some sizes an underscore or a descender
// reaches a pixel below the font's height, and a box of that height cuts it off.
int lineInkHeight(const QFontMetrics &metrics);
// `text` broken into at most `lines` lines no wider than `width`: between words where it can, inside
// a word too long for a line (a file name without blanks), and shortened with "…" at the end of the
// last line when the rest does not fit. The lines are joined with line breaks, for a label that
// does not wrap by itself.
QString wrappedLines(const QString &text, const QFont &font, int width, int lines);
// A tool tip that shows `text` as it stands: Qt reads a tool tip that looks like markup as markup.
QString plainToolTip(const QString &text);
// A text button without bezel or background: only its coloured text, a pointing hand over it.
QPushButton *plainButton(const QString &text, int pixelSize, Tone tone,
                         QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
// An icon-only button without bezel, for the controls of queue rows and the info button.
QToolButton *iconButton(QWidget *parent = nullptr);
// The window's one prominent button style (the download button, "get started").
QPushButton *prominentButton(const QString &text, QWidget *parent = nullptr);
// A one-pixel horizontal rule in the palette's mid colour, between the parts of a window or sheet.
QFrame *divider(QWidget *parent);

} // namespace MainStyle
