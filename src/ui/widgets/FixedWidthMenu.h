#pragma once

#include <QComboBox>
#include <QStringList>

class MenuChoices;

// A drop-down of a fixed width, sized by its minimum contents length as if it always showed an
// icon, so that thousands of items are never measured for a size hint; its popup is made the
// first time it opens, not with the window that shows it. GUI thread; owned by its parent.
class FixedWidthMenu final : public QComboBox
{
public:
    FixedWidthMenu(int width, int minimumCharacters, QWidget *parent = nullptr);

    // Offers `prompt`, a separator after it when `separated`, then `choices`, in place of every
    // item before, in one step however many there are. The current item is the prompt's.
    void setChoices(const QString &prompt, bool separated, QStringList choices);
    // The index of the first of those choices; 0 before any were set.
    int firstChoice() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    bool hasPopup() const;

    MenuChoices *m_choices = nullptr;
};
