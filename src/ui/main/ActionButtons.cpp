/*
 * Lays out the history and download buttons and binds them to their presenters. Clicks go out to
 * the window and entry presenters, and the entry presenter's change signals come back to
 * refresh(), which recomputes both buttons from its current state. The keyboard shortcuts go
 * through the download button, so they share its enabled state and its click path.
 */
#include "ui/main/ActionButtons.h"

#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

using MainStyle::Tone;

ActionButtons::ActionButtons(MainWindowPresenter *window, AddressEntryPresenter *entry, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_entry(entry)
    , m_history(MainStyle::plainButton(QStringLiteral("history & reports"), 11, Tone::Secondary, QFont::Medium, this))
    , m_download(MainStyle::prominentButton(QStringLiteral("download"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->addWidget(m_history, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_download, 0, Qt::AlignVCenter);
    m_history->setObjectName(QStringLiteral("historyButton"));
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_download->setMinimumWidth(110);
    m_download->setToolTip(QStringLiteral("Ctrl+Return"));

    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    shortcut->setContext(Qt::WindowShortcut);
    // Qt treats the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    auto *enterShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    enterShortcut->setContext(Qt::WindowShortcut);
    for (QShortcut *s : {shortcut, enterShortcut}) {
        connect(s, &QShortcut::activated, this, [this] {
            if (m_download->isEnabled())
                m_download->click();
        });
    }

    connect(m_history, &QPushButton::clicked, m_window, &MainWindowPresenter::openHistory);
    connect(m_download, &QPushButton::clicked, m_entry, &AddressEntryPresenter::download);
    connect(m_entry, &AddressEntryPresenter::controlsChanged, this, &ActionButtons::refresh);
    connect(m_entry, &AddressEntryPresenter::playlistChanged, this, &ActionButtons::refresh);
    // Sets the starting text and enabled states, since no change signal may have arrived yet.
    refresh();
}

void ActionButtons::refresh()
{
    m_history->setEnabled(!m_entry->isInstalling());
    // The label and the enabled state are separate questions to the presenter: the checking text
    // alone does not disable the button, canDownload() decides that.
    m_download->setText(m_entry->isCheckingPlaylist() ? QStringLiteral("checking...") : QStringLiteral("download"));
    m_download->setEnabled(m_entry->canDownload());
}
