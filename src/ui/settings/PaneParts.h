#pragma once

#include "ui/widgets/Symbols.h"

#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The pieces the settings panes are built of: a framed group, a section
// header, a bordered 11-point button, a title over a one-line explanation, and a status label
// (a coloured symbol beside its word). GUI thread.
namespace PaneParts {

QFrame *group(QWidget *parent);
QLabel *sectionHeader(const QString &text, QWidget *parent);
QPushButton *bordered(const QString &text, const char *name, QWidget *parent);
// Title (13-point) over explanation (11-point, secondary), then flexible space, then `trailing`
// (which may be null).
QHBoxLayout *titledRow(const QString &title, const QString &explanation, QWidget *trailing, QWidget *parent);
// The same over labels the caller keeps.
QHBoxLayout *titledRow(QLabel *title, QLabel *explanation, QWidget *trailing);

// A label whose text and symbol change together: "installed" in green, "not found" in red.
class StatusLabel final : public QWidget
{
public:
    explicit StatusLabel(QWidget *parent);
    void display(bool good, const QString &text);

private:
    QLabel *m_icon;
    QLabel *m_text;
};
StatusLabel *statusLabel(const char *name, QWidget *parent);
void setStatus(StatusLabel *label, bool good, const QString &goodText, const QString &badText);

} // namespace PaneParts
