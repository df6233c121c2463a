#pragma once

class QLineEdit;
class QString;

// Shows a model's text in its field. A field that already shows it is left alone, so typing is
// not disturbed; otherwise the caret stays where it was, as far as the new text allows.
void showFieldText(QLineEdit *edit, const QString &text);
