#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The building blocks of the help page that carry no state: headings, topic blocks, the two
// entry sections, the open-source notices and a rounded tinted box. Each block is returned
// unparented or under `parent`; the page registers the anchors it names. GUI thread.
namespace HelpBlocks {

// A 15-point bold heading, the style every topic and section of the page uses.
QLabel *heading(const QString &text, QWidget *parent = nullptr);
// 12-point body text in the secondary style, wrapping to its full height.
QLabel *body(const QString &text, QWidget *parent = nullptr);
// A column aligned to the leading edge with `spacing` between its items and no margins.
QVBoxLayout *column(QWidget *owner, int spacing);
// A box with `padding` inside, a background of the primary colour at `opacity` and rounded
// corners; its layout is a column with `spacing` between rows.
QWidget *tintedBox(double opacity, int padding, int spacing, QWidget *parent = nullptr);

// A frameless area that scrolls vertically only, its content as wide as it is; the sheets' lists
// and bodies. `bar` says when the vertical scroll bar shows.
QScrollArea *verticalScroll(const QString &name, Qt::ScrollBarPolicy bar, QWidget *parent);

// A topic: its heading 6 points above its body.
QWidget *section(const QString &heading, const QString &body, QWidget *parent = nullptr);

// The "Download Errors" heading and its nine entries; `registerAnchor` is called with each
// entry's title line and anchor, and with the heading.
using AnchorSink = std::function<void(const QString &anchor, QWidget *target)>;
QWidget *downloadErrorsSection(const AnchorSink &registerAnchor, QWidget *parent = nullptr);
// The "Troubleshooting" heading and its six questions.
QWidget *troubleshootingSection(QWidget *parent = nullptr);

// The notices: the "Open Source Information" heading, the "view information" disclosure
// (collapsed) and the two tools' notices under it.
QWidget *openSourceNotices(QWidget *parent = nullptr);

// The quaternary text style: the tertiary colour, fainter.
QColor quaternary();

} // namespace HelpBlocks
