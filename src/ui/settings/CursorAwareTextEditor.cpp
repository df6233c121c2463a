/*
 * Separates edits made by the user from text pushed in by the program. Signals from the base class
 * pass through one flag, m_pushing, which setBoundText() raises while it replaces the text, so a
 * push is never reported back as an edit or a caret move. Each path that brings in longer text
 * picks the wrap mode first, and the textChanged handler corrects it afterwards.
 */
#include "ui/settings/CursorAwareTextEditor.h"

#include <QFontDatabase>
#include <QMimeData>
#include <QTextDocumentFragment>


CursorAwareTextEditor::CursorAwareTextEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(11);
    font.setWeight(QFont::Normal);
    setFont(font);
    setUndoRedoEnabled(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Deleting can bring a long text back under the bound.
        wrapFor(document()->characterCount());
        if (m_pushing)
            return;
        // The text goes out before the caret, so a listener gets the position only once it has the
        // text that position refers to.
        Q_EMIT textEdited(toPlainText());
        reportCaret();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CursorAwareTextEditor::reportCaret);
    connect(this, &QPlainTextEdit::selectionChanged, this, &CursorAwareTextEditor::reportCaret);
}

void CursorAwareTextEditor::reportCaret()
{
    // Selecting characters 3 to 8 reports 3, in whichever direction the selection was made.
    if (!m_pushing)
        Q_EMIT cursorMoved(textCursor().selectionStart());
}

void CursorAwareTextEditor::wrapFor(qsizetype length)
{
    const QTextOption::WrapMode mode =
        length > wordWrapLength ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

void CursorAwareTextEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Whole lines only: the view shows as many lines as fit, and the rest of its height becomes
    // margin outside the viewport, so the pane's low box never shows a line cut in half.
    if (document()->documentMargin() != 0)
        document()->setDocumentMargin(0);
    // With a room of 100 and lines of 15, 10 are left over and go 5 above and 5 below; an odd 11
    // splits into 5 and 6. The outer height is measured, which the margins don't alter, so a
    // further resize they cause gives the same result.
    const int line = fontMetrics().lineSpacing();
    const int room = height() - 2 * frameWidth();
    const int spare = room > line ? room % line : 0;
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

void CursorAwareTextEditor::setBoundText(const QString &text)
{
    if (toPlainText() == text)
        return;
    const int remembered = textCursor().selectionStart();
    wrapFor(text.size());
    m_pushing = true;
    setPlainText(text);
    QTextCursor caret = textCursor();
    // setPlainText() put the caret at the start. A remembered 12 becomes 5 in a text of 5
    // characters, since a position past the end would be refused.
    caret.setPosition(std::min<int>(int(text.size()), remembered));
    setTextCursor(caret);
    m_pushing = false;
}

void CursorAwareTextEditor::insertFromMimeData(const QMimeData *source)
{
    // Formatted text arrives as its plain text.
    const QString text = source->hasText() ? source->text()
        : source->hasHtml()                ? QTextDocumentFragment::fromHtml(source->html()).toPlainText()
                                           : QString();
    if (text.isEmpty())
        return;
    // A replaced selection is still counted here, so this may overestimate; textChanged settles
    // the mode after the insertion.
    wrapFor(document()->characterCount() + text.size());
    insertPlainText(text);
}
