#pragma once

#include <QPlainTextEdit>

// The attribution pane's template editor: plain text in the monospaced font, wrapping at its
// width, never scrolling sideways, with its own undo. It reports every change of its text and
// every move of its caret (a selection by its start), so the pane can insert fields where the
// user's caret stands; the pane pushes its text back with setBoundText() and never the caret.
// Positions are QString indices (UTF-16 units).
//
// GUI thread; a child of the pane.
class CursorAwareTextEditor final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorAwareTextEditor)

public:
    explicit CursorAwareTextEditor(QWidget *parent = nullptr);

    // Beyond this many characters the text wraps anywhere instead of at word boundaries: laying
    // out a long run without a break point at word boundaries costs time in the square of its
    // length (a pasted megabyte without a blank froze the window for minutes).
    static constexpr qsizetype wordWrapLength = 10000;

    // Shows `text` when it differs from what is shown, the caret kept where it stood or at the new
    // end when that comes first; an equal text changes nothing, so typing never moves the caret.
    void setBoundText(const QString &text);

Q_SIGNALS:
    void textEdited(const QString &text);
    void cursorMoved(int position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void reportCaret();
    // The wrap mode for a text of `length` characters, set before such a text is laid out.
    void wrapFor(qsizetype length);

    bool m_pushing = false;
};
