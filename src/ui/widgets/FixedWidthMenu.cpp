#include "ui/widgets/FixedWidthMenu.h"

#include "ui/widgets/MenuChoices.h"

#include <QEvent>
#include <QStyleOptionComboBox>

#include <cmath>

FixedWidthMenu::FixedWidthMenu(int width, int minimumCharacters, QWidget *parent)
    : QComboBox(parent)
{
    // Under the default size policy the minimum length only sets a floor; it builds nothing.
    setMinimumContentsLength(minimumCharacters);
    setFixedWidth(width);
}

void FixedWidthMenu::setChoices(const QString &prompt, bool separated, QStringList choices)
{
    if (!m_choices) {
        m_choices = new MenuChoices(this);
        setModel(m_choices);
    }
    m_choices->set(prompt, separated, std::move(choices));
    setCurrentIndex(0);
}

int FixedWidthMenu::firstChoice() const
{
    return m_choices ? m_choices->firstChoice() : 0;
}

QSize FixedWidthMenu::sizeHint() const
{
    // What the combo box gives under AdjustToMinimumContentsLengthWithIcon, whose setter would
    // make the popup at once: room for the minimum length and an icon, as tall as the taller.
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    const int textHeight = std::max(int(std::ceil(QFontMetricsF(metrics).height())), 14) + 2;
    const QSize contents(minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                         std::max(textHeight, icon.height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

QSize FixedWidthMenu::minimumSizeHint() const
{
    return sizeHint();
}

void FixedWidthMenu::changeEvent(QEvent *event)
{
    // The combo box makes its popup to hand it a new font; a popup made later takes the menu's
    // font from it as its child, so until there is one the change is only the widget's.
    if (event->type() == QEvent::FontChange && !hasPopup()) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

bool FixedWidthMenu::hasPopup() const
{
    // The popup is the only window among the combo box's children.
    for (const QObject *child : children()) {
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isWindow())
            return true;
    }
    return false;
}
