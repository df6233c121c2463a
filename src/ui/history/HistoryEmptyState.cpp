/*
 * Shows a tray symbol and two lines of text, centred, for a history without downloads.
 */
#include "ui/history/HistoryEmptyState.h"

#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

using MainStyle::Tone;

HistoryEmptyState::HistoryEmptyState(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // Equal stretches here and at the end share the spare height, which keeps the group in the
    // middle.
    layout->addStretch(1);
    auto *tray = new QLabel(this);
    tray->setObjectName(QStringLiteral("emptySymbol"));
    // Colour and pixel ratio are read once, at construction; the pixmap does not follow later
    // changes.
    tray->setPixmap(Symbols::pixmap(Symbol::Tray, Symbols::tertiary(this), 32, devicePixelRatioF()));
    layout->addWidget(tray, 0, Qt::AlignHCenter);
    layout->addWidget(MainStyle::label(QStringLiteral("no downloads yet"), 14, Tone::Secondary), 0, Qt::AlignHCenter);
    layout->addWidget(MainStyle::label(QStringLiteral("downloads will appear here after your first download."), 11,
                                       Tone::Tertiary),
                      0, Qt::AlignHCenter);
    layout->addStretch(1);
}
