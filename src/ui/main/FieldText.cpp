/*
 * Replaces a field's text but keeps the caret, which setText alone would move to the end: a caret
 * at 8 lands at 5 in a text of 5 characters.
 */
#include "ui/main/FieldText.h"

#include <QLineEdit>

void showFieldText(QLineEdit *edit, const QString &text)
{
    if (edit->text() == text)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(qMin(cursor, static_cast<int>(text.size())));
}
