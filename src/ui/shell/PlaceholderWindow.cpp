/*
 * Shows a greyed heading and an optional note, centred between two stretches.
 */
#include "ui/shell/PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(const QString &note, QWidget *parent)
    : QWidget(parent)
    , m_note(new QLabel(this))
{
    auto *heading = new QLabel(QStringLiteral("this window is not available yet"), this);
    heading->setAlignment(Qt::AlignCenter);
    // Disabled only for its dimmed colour; a label takes no input anyway.
    heading->setEnabled(false);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setText(note);
    // An empty note is hidden, so it takes no room or spacing below the heading.
    m_note->setVisible(!note.isEmpty());

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(m_note);
    layout->addStretch();
}

QString PlaceholderWindow::note() const
{
    return m_note->text();
}
