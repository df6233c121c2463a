/*
 * Measures the widgets of a window against the room their text needs and returns one readable
 * sentence for each shortfall. layoutFaults walks the window's descendants, tests where each
 * visible one stands, then hands it to the check for its kind. The checks share no state: each
 * appends to the list passed through them, so an empty list means nothing was found. Sizes come
 * from the font's metrics and current geometry, so the window must be laid out before the walk.
 * The texts at the end are long, wide or deep strings to fill windows with.
 */
#include "LayoutFaults.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace LayoutFaultChecks {

const QChar ellipsis(0x2026);

// Builds the name a fault starts with, such as QLabel#filename "clip.mov" in header: class, object
// name, text, then the nearest named part around it. The text is cut to 40 characters and its line
// breaks become spaces, so a fault stays on one line.
QString describe(const QWidget *widget, const QString &text = {})
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u'#' + widget->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(40).replace(u'\n', u' ') + u'"';
    // Where it stands: the nearest part of the window with a name.
    for (const QWidget *part = widget->parentWidget(); part && !part->isWindow(); part = part->parentWidget()) {
        // Names starting with qt_ belong to Qt's own inner widgets, such as a scroll area's
        // viewport, and would not help anyone find the place.
        if (!part->objectName().isEmpty() && !part->objectName().startsWith(QLatin1String("qt_"))) {
            name += QStringLiteral(" in ") + part->objectName();
            break;
        }
    }
    return name;
}

// Follows QLabel's own choice: under AutoText the label draws markup when mightBeRichText says so,
// and such text must be measured as a document, not by its raw characters.
bool isPlain(const QLabel *label)
{
    return label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// The height of one line of `text` with its ink: the font's line, or more where an underscore or
// a descender of the text reaches below it (a pixel at some sizes).
int lineNeed(const QFontMetrics &metrics, const QString &text = QStringLiteral("_gjpqy"))
{
    // The rectangle is relative to the baseline and bottom() is the last row inside it, hence the
    // added one. With an ascent of 12 and ink down to row 4, five rows lie below and the line
    // needs 17, even if the font's height says 16.
    const int below = metrics.tightBoundingRect(text).bottom() + 1;
    return std::max({metrics.lineSpacing(), metrics.height(), metrics.ascent() + below});
}

// The size the text itself takes, whatever the widget's hints say.
QSize plainTextNeed(const QFontMetrics &metrics, const QString &text)
{
    // split() gives at least one entry, so constLast() below has something to read. Three lines
    // take two line spacings plus the last line's full need, as that is where ink can run past the
    // bottom.
    const QStringList lines = text.split(u'\n');
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return {widest, metrics.lineSpacing() * int(lines.size() - 1) + lineNeed(metrics, lines.constLast())};
}

// Whether the widget, or a part of the window that holds it, shortens its text on purpose.
bool elidesByDesign(const QWidget *widget, const QSet<QString> &elidedByDesign)
{
    // The climb stops before the window, so the window's own object name exempts nothing.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (elidedByDesign.contains(w->objectName()))
            return true;
    }
    return false;
}

// An exemption lifts the tests for an ellipsis and for width; the height tests still hold for
// exempt labels.
void checkLabel(const QLabel *label, const QSet<QString> &elidedByDesign, QStringList &faults)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QRect room = label->contentsRect();
    const bool mayElide = elidesByDesign(label, elidedByDesign);
    if (text.contains(ellipsis) && !mayElide)
        faults << describe(label, text) + QStringLiteral(": shortened");
    if (label->wordWrap()) {
        // heightForWidth() counts the label's margins, so it is compared with the whole height and
        // not with the contents rectangle.
        const int need = label->heightForWidth(label->width());
        if (label->height() < need)
            faults << describe(label, text) + QStringLiteral(": %1 high, its wrapped text needs %2")
                                                  .arg(label->height())
                                                  .arg(need);
        if (!mayElide && label->minimumSizeHint().width() > label->width())
            faults << describe(label, text) + QStringLiteral(": %1 wide, an unbroken word needs %2")
                                                  .arg(label->width())
                                                  .arg(label->minimumSizeHint().width());
        // Wrapped text need not fit on one line, so the single-line measures below would report
        // faults that are not there.
        return;
    }
    QSize need;
    if (isPlain(label)) {
        need = plainTextNeed(label->fontMetrics(), text);
    } else {
        // Without a text width the document breaks only where the markup does, so its width is
        // what the label needs unwrapped. Its height is capped at one line's need: a document 40
        // high in a font needing 17 counts as 17.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        need = document.size().toSize();
        need.setHeight(std::min(need.height(), lineNeed(label->fontMetrics())));
    }
    // Short of its ink and of the height Qt itself asks for the text (where the two differ by a
    // pixel of a bold descender's edge, Qt's word holds).
    if (room.height() < need.height() && label->height() < label->sizeHint().height())
        faults << describe(label, text)
                      + QStringLiteral(": %1 high, its text needs %2").arg(room.height()).arg(need.height());
    if (!mayElide && room.width() < need.width())
        faults << describe(label, text)
                      + QStringLiteral(": %1 wide, its text needs %2").arg(room.width()).arg(need.width());
}

// An exempt button may hold an ellipsis, but its width is still tested, so the text it was given
// must already fit.
void checkButton(const QAbstractButton *button, const QSet<QString> &elidedByDesign, QStringList &faults)
{
    QString text = button->text();
    // The mark of a keyboard shortcut is not drawn: "&Open" is measured as "Open".
    text.remove(u'&');
    if (text.isEmpty())
        return;
    if (text.contains(ellipsis) && !elidesByDesign(button, elidedByDesign))
        faults << describe(button, text) + QStringLiteral(": shortened");
    const QFontMetrics metrics = button->fontMetrics();
    if (button->height() < lineNeed(metrics, text))
        faults << describe(button, text)
                      + QStringLiteral(": %1 high, its text needs %2").arg(button->height()).arg(lineNeed(metrics, text));
    int need = metrics.horizontalAdvance(text);
    // A check box or radio button also draws an indicator whose size and gap the style decides, so
    // its size hint is used. For other buttons the need is text plus icon, without padding, so a
    // tight button passes as long as nothing is cut.
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        need = button->sizeHint().width();
    else if (!button->icon().isNull())
        need += button->iconSize().width();
    if (button->width() < need)
        faults << describe(button, text) + QStringLiteral(": %1 wide, its text needs %2").arg(button->width()).arg(need);
}

// Width is not tested, since a line edit scrolls its text sideways.
void checkField(const QLineEdit *field, QStringList &faults)
{
    const int need = lineNeed(field->fontMetrics());
    if (field->height() < need)
        faults << describe(field, field->text())
                      + QStringLiteral(": %1 high, its text needs %2").arg(field->height()).arg(need);
}

// A text view without a scroll bar to show its place shows none of its lines cut in half at its
// bottom edge.
void checkTextView(const QPlainTextEdit *view, QStringList &faults)
{
    if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return;
    const int bottom = view->viewport()->height();
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int n = 0; layout && n < layout->lineCount(); ++n) {
            QTextCursor at(block);
            at.setPosition(block.position() + layout->lineAt(n).textStart());
            const QRect line = view->cursorRect(at);
            // In a viewport 100 high the visible rows are 0 to 99. A line from 84 to 99 passes,
            // one from 90 to 105 is cut, and one starting at 100 is hidden whole and passes.
            if (line.top() < bottom && line.bottom() >= bottom)
                faults << describe(view, block.text())
                              + QStringLiteral(": line %1 is cut at the bottom edge (%2 to %3 of %4)")
                                    .arg(n + 1)
                                    .arg(line.top())
                                    .arg(line.bottom())
                                    .arg(bottom);
        }
    }
}

// Drawn labels are graphics items rather than widgets, so the walk cannot meet them and the scene
// is searched instead. Items of other kinds leave the text empty and pass. The names exempted by
// design are not consulted here.
void checkChart(const QGraphicsView *view, QStringList &faults)
{
    if (!view->scene())
        return;
    const QList<QGraphicsItem *> items = view->scene()->items();
    for (const QGraphicsItem *item : items) {
        if (!item->isVisible())
            continue;
        QString text;
        if (const auto *rich = dynamic_cast<const QGraphicsTextItem *>(item))
            text = rich->toPlainText();
        else if (const auto *simple = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            text = simple->text();
        if (text.contains(ellipsis))
            faults << describe(view, text) + QStringLiteral(": a drawn label is shortened");
    }
}

// A child is reachable when it lies inside its parent, or inside the scrolled area in the
// directions that scroll.
void checkPlacement(const QWidget *widget, QStringList &faults)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    const QRect box = widget->geometry();
    const QRect room = parent->rect();
    bool scrollsAcross = false;
    bool scrollsDown = false;
    // Scrolled content is a child of the viewport, and the viewport a child of the scroll area, so
    // the area is the parent's parent. Each direction is excused only if its scroll bar may
    // appear.
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        area && area->viewport() == parent) {
        scrollsAcross = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        scrollsDown = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    }
    // Both right edges are inclusive: a child 100 wide at x 0 fits a parent 100 wide, as 99 meets
    // 99, while at x 1 it ends at 100 and is outside.
    const bool across = box.left() >= room.left() && box.right() <= room.right();
    const bool down = box.top() >= room.top() && box.bottom() <= room.bottom();
    if ((!across && !scrollsAcross) || (!down && !scrollsDown))
        faults << describe(widget) + QStringLiteral(": at (%1,%2 %3x%4), outside %5 (%6x%7)")
                                         .arg(box.x())
                                         .arg(box.y())
                                         .arg(box.width())
                                         .arg(box.height())
                                         .arg(describe(parent))
                                         .arg(room.width())
                                         .arg(room.height());
}

} // namespace LayoutFaultChecks

// The window itself is not checked, only its descendants. The first matching type decides which
// check runs. FadingLabel is matched by its class name as a string, so renaming that class would
// drop its check without a compile error.
QStringList layoutFaults(QWidget *window, const QSet<QString> &elidedByDesign)
{
    using namespace LayoutFaultChecks;
    QStringList faults;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        // Menus, pop-ups and other windows are checked on their own.
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        // Scroll bars and the corners of scroll areas are the style's business.
        if (qobject_cast<const QScrollBar *>(widget))
            continue;
        // Runs for each widget that gets this far, whatever its type, so one widget can add both a
        // placement fault and a text fault.
        checkPlacement(widget, faults);
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            checkLabel(label, elidedByDesign, faults);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            checkButton(button, elidedByDesign, faults);
        else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            checkField(field, faults);
        else if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
            checkTextView(text, faults);
        else if (const auto *view = qobject_cast<const QGraphicsView *>(widget))
            checkChart(view, faults);
        else if (widget->inherits("StatsParts::FadingLabel") && widget->height() < lineNeed(widget->fontMetrics()))
            faults << describe(widget) + QStringLiteral(": %1 high, its text needs %2")
                                             .arg(widget->height())
                                             .arg(lineNeed(widget->fontMetrics()));
    }
    return faults;
}

namespace HardTexts {

QString descenders()
{
    return QStringLiteral("track_20_gjpqy.mp3");
}

QString unbroken()
{
    QString name;
    // Seven characters at a time the name grows to 238, is cut to 236, and with the four of ".mov"
    // comes to 240.
    while (name.size() < 236)
        name += QStringLiteral("Wgjpqy_");
    return name.left(236) + QStringLiteral(".mov");
}

// The spaces let a wrapping label break this one, unlike the unbroken name.
QString wide()
{
    return QStringLiteral("WWWWWWWW MMMMMMMM WWWWWWWW MMMMMMMM gjpqy_");
}

QString rightToLeft()
{
    // U+202E turns the drawing order round until U+202C ends it, so the middle reads backwards
    // while "report" and "end" stay as written.
    return QStringLiteral("report \u202Eevil_gjpqy\u202C end");
}

} // namespace HardTexts
