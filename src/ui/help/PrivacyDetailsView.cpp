/*
 * Lays out a window-modal sheet: a header that stays put above a scrolling body of three sections,
 * all filled in the constructor from PrivacyTexts. The helpers at the top each build one kind of
 * piece, and section() returns the column its caller goes on filling. The texts are not refreshed
 * after construction, so the updater flag counts only at that moment.
 */
#include "ui/help/PrivacyDetailsView.h"

#include "ui/help/HelpBlocks.h"
#include "ui/help/PrivacyTexts.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

QLabel *note(const QString &text, QWidget *parent)
{
    QLabel *label = MainStyle::label(text, 11, Tone::Secondary, QFont::Normal, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A section title over its entries, 10 apart; the entries stand 6 apart.
QVBoxLayout *section(const QString &title, QVBoxLayout *body, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *outer = HelpBlocks::column(block, 10);
    outer->setAlignment(Qt::AlignTop);
    outer->addWidget(MainStyle::label(title, 12, Tone::Primary, QFont::DemiBold, block));
    auto *entries = new QWidget(block);
    QVBoxLayout *inner = HelpBlocks::column(entries, 6);
    outer->addWidget(entries);
    body->addWidget(block);
    // The block already stands in the body; the caller only adds entries to this inner column.
    return inner;
}

QWidget *item(const PrivacyTexts::LocalItem &local, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = HelpBlocks::column(block, 3);
    auto *line = new QWidget(block);
    auto *across = new QHBoxLayout(line);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(6);
    across->addWidget(MainStyle::label(local.label, 11, Tone::Primary, QFont::Medium, line));
    QLabel *path = MainStyle::label(local.path, 10, Tone::Secondary, QFont::Normal, line);
    path->setFont(MainStyle::monoFont(10));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    across->addWidget(path);
    // The stretch takes the spare width, so the path stays right beside its label.
    across->addStretch(1);
    layout->addWidget(line);
    layout->addWidget(note(local.detail, block));
    return block;
}

QWidget *connectionRow(const PrivacyTexts::Connection &connection, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *across = new QHBoxLayout(line);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    QLabel *endpoint = MainStyle::label(connection.endpoint, 11, Tone::Primary, QFont::Medium, line);
    // Each row has a layout of its own, so only a fixed width makes the purposes line up. The
    // sheet's 480 less two margins of 28 is 424, which leaves at most 224 for the purpose; a
    // longer host list wraps within its 200.
    endpoint->setFixedWidth(200);
    endpoint->setWordWrap(true);
    endpoint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    across->addWidget(endpoint, 0, Qt::AlignTop);
    across->addWidget(note(connection.purpose, line), 1, Qt::AlignTop);
    return line;
}

QWidget *tagBox(QWidget *parent)
{
    auto *box = new QLabel(PrivacyTexts::tagPattern(), parent);
    // The pattern contains angle brackets, which automatic format detection could take for markup
    // and hide.
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("privacyTagPattern"));
    box->setFont(MainStyle::monoFont(10));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QColor fill = MainStyle::color(nullptr, Tone::Primary);
    fill.setAlphaF(0.05F);
    // The selector must match the object name set above, or the box loses its fill and padding.
    // HexArgb carries the alpha of the fill into the style sheet; the plain colour name would drop
    // it.
    box->setStyleSheet(QStringLiteral("#privacyTagPattern { background-color: %1; border-radius: 4px; padding: 4px 8px; "
                                      "color: %2; }")
                           .arg(fill.name(QColor::HexArgb), MainStyle::color(nullptr, Tone::Secondary).name(QColor::HexArgb)));
    return box;
}

} // namespace

PrivacyDetailsView::PrivacyDetailsView(bool hasAppUpdater, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("privacyDetailsSheet"));
    setWindowTitle(PrivacyTexts::sheetTitle);
    setWindowModality(Qt::WindowModal);
    setFixedSize(480, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);

    auto *header = new QWidget(this);
    auto *across = new QHBoxLayout(header);
    across->setContentsMargins(0, 0, 0, 0);
    across->addWidget(MainStyle::label(PrivacyTexts::sheetTitle, 15, Tone::Primary, QFont::DemiBold, header));
    across->addStretch(1);
    m_done = new QPushButton(QStringLiteral("done"), header);
    // In a dialog a push button is auto-default, so Enter could press it and close the sheet.
    m_done->setAutoDefault(false);
    across->addWidget(m_done);
    layout->addWidget(header);

    m_body = HelpBlocks::verticalScroll(QStringLiteral("privacyBody"), Qt::ScrollBarAlwaysOn, this);
    // Has no parent until setWidget() below gives it to the scroll area.
    auto *content = new QWidget;
    QVBoxLayout *body = HelpBlocks::column(content, 20);

    QVBoxLayout *local = section(PrivacyTexts::localHeading, body, content);
    for (const PrivacyTexts::LocalItem &entry : PrivacyTexts::localItems())
        local->addWidget(item(entry, content));

    QVBoxLayout *embedded = section(PrivacyTexts::embeddedHeading, body, content);
    embedded->addWidget(note(PrivacyTexts::embedIntro(), content));
    embedded->addWidget(tagBox(content), 0, Qt::AlignLeft);
    embedded->addWidget(note(PrivacyTexts::tagNote(), content));

    QVBoxLayout *outbound = section(PrivacyTexts::connectionsHeading, body, content);
    outbound->addWidget(note(PrivacyTexts::firewallLine(), content));
    for (const PrivacyTexts::Connection &connection : PrivacyTexts::connections(hasAppUpdater))
        outbound->addWidget(connectionRow(connection, content));

    m_body->setWidget(content);
    // The stretch gives the body all the height the header leaves.
    layout->addWidget(m_body, 1);

    // Accepting also deletes the sheet when its opener has set WA_DeleteOnClose, as PrivacySection
    // does.
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

void PrivacyDetailsView::showEvent(QShowEvent *event)
{
    // No taller than the screen: its content scrolls in what it has.
    ScreenFit::fitSheet(this);
    // Comes after the fitting because the base class positions the dialog here, from the size it
    // has by then.
    QDialog::showEvent(event);
}
