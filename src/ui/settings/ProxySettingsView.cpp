/*
 * Builds the proxy page once, in the constructor, and afterwards only updates its widgets. Clicks
 * go to the presenter, and its changed() signal leads back to refresh(), which copies the
 * presenter's state into the pickers, their lines and the storage row. No handler updates a widget
 * directly, so user actions and outside changes take the same path. Showing the page starts a new
 * count of the proxy folder, and deletion passes through a window-modal box whose answer arrives
 * later by signal.
 */
#include "ui/settings/ProxySettingsView.h"

#include "ui/settings/PaneParts.h"
#include "ui/settings/ProxyPanePresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/RevealFile.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using MainStyle::Tone;
using ProxyQueueManager::Format;

ProxySettingsView::ProxySettingsView(ProxyPanePresenter *presenter, std::function<void()> showHistory, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_showHistory(std::move(showHistory))
{
    // Makes the presenter a child of this widget, so it is destroyed along with the page.
    m_presenter->setParent(this);
    auto *form = new QVBoxLayout(this);
    form->setSpacing(8);

    // Section 1: how proxies are made.
    {
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        column->setSpacing(8);
        column->addWidget(MainStyle::label(QStringLiteral("how to make proxies"), 13, Tone::Primary, QFont::DemiBold, box));
        QLabel *how = MainStyle::wrappedLabel(
            QStringLiteral("open the history & reports window. right-click the blue film icon on any row and choose "
                           "draft, standard, or high. Corvantis generates a smaller copy using ffmpeg and saves it "
                           "to _proxies/ in your library folder. use this copy in your editing app to keep things "
                           "fast, then swap back to the original when you export."),
            12, Tone::Secondary, QFont::Normal, box);
        column->addWidget(how);
        QPushButton *open = MainStyle::plainButton(QStringLiteral("open history & reports"), 12, Tone::Accent,
                                                   QFont::Normal, box);
        open->setObjectName(QStringLiteral("openHistory"));
        column->addWidget(open, 0, Qt::AlignLeft);
        form->addWidget(box);
        connect(open, &QPushButton::clicked, this, [this] {
            if (m_showHistory)
                m_showHistory();
        });
    }

    // Section 2: the presets.
    {
        auto *header = new QHBoxLayout;
        header->addWidget(PaneParts::sectionHeader(QStringLiteral("proxy presets"), this));
        header->addStretch(1);
        QPushButton *reset = MainStyle::plainButton(QStringLiteral("reset to defaults"), 10, Tone::Secondary,
                                                    QFont::Normal, this);
        reset->setObjectName(QStringLiteral("resetPresets"));
        header->addWidget(reset);
        form->addLayout(header);
        // Needs no update of the pickers here: the changed settings come back through changed()
        // and refresh().
        connect(reset, &QPushButton::clicked, m_presenter, &ProxyPanePresenter::resetPresets);

        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        // The index is used for the presenter's presets and for the two member arrays, so
        // presetCount must not exceed their size of 3. Object names count from 1, giving "preset1"
        // to "preset3".
        for (int index = 0; index < ProxyPanePresenter::presetCount; ++index) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            QLabel *name = MainStyle::label(ProxyPanePresenter::presetName(index), 13, Tone::Primary, QFont::Normal, box);
            // One width for each tier name lines the pickers up in a column.
            name->setFixedWidth(64);
            row->addWidget(name);
            auto *picker = new QComboBox(box);
            picker->setObjectName(QStringLiteral("preset%1").arg(index + 1));
            picker->setFixedWidth(160);
            // The format text serves both as the visible label and as the item data. The data is
            // what gets stored and what refresh() searches for, so it has to stay the text that
            // the settings use, even if the label were to change.
            for (const Format format : ProxyQueueManager::allFormats)
                picker->addItem(ProxyQueueManager::formatText(format), ProxyQueueManager::formatText(format));
            row->addWidget(picker);
            row->addStretch(1);
            QLabel *line = MainStyle::label(QString(), 10, Tone::Tertiary, QFont::Normal, box);
            line->setObjectName(QStringLiteral("presetLine%1").arg(index + 1));
            row->addWidget(line);
            column->addLayout(row);
            m_pickers[index] = picker;
            m_lines[index] = line;
            // activated is emitted only when the user picks an entry, not when code sets the
            // index, so refresh() cannot write a preset back. It also fires when the same entry is
            // picked again; setPreset() ignores that.
            connect(picker, &QComboBox::activated, this, [this, index, picker](int chosen) {
                m_presenter->setPreset(index, picker->itemData(chosen).toString());
            });
        }
        form->addWidget(box);
        QLabel *footer = MainStyle::wrappedLabel(QStringLiteral("right-clicking a file in the history lets you choose draft, "
                                                         "standard, or high. the actual format each uses is "
                                                         "configured above."),
                                          10, Tone::Secondary, QFont::Normal, this);
        form->addWidget(footer);
    }

    // Section 3: storage.
    {
        form->addWidget(PaneParts::sectionHeader(QStringLiteral("storage"), this));
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        QPushButton *reveal = PaneParts::bordered(QStringLiteral("reveal"), "reveal", box);
        column->addLayout(PaneParts::titledRow(QStringLiteral("proxy location"),
                                               QStringLiteral("_proxies/ inside your library folder"), reveal, box));
        auto *row = new QHBoxLayout;
        m_count = MainStyle::label(QString(), 12, Tone::Secondary, QFont::Normal, box);
        m_count->setObjectName(QStringLiteral("proxyCount"));
        row->addWidget(m_count);
        row->addStretch(1);
        m_delete = PaneParts::bordered(QStringLiteral("delete all proxies"), "deleteAll", box);
        // Changes only the button text colour and leaves the rest of the button's palette as it
        // was.
        QPalette red = m_delete->palette();
        red.setColor(QPalette::ButtonText, QColor(0xff, 0x3b, 0x30));
        m_delete->setPalette(red);
        row->addWidget(m_delete);
        column->addLayout(row);
        form->addWidget(box);
        connect(reveal, &QPushButton::clicked, m_presenter, &ProxyPanePresenter::reveal);
        connect(m_presenter, &ProxyPanePresenter::folderNotShown, this,
                [this](const QString &folder) { RevealFile::sayFolderNotShown(folder, this); });
        connect(m_delete, &QPushButton::clicked, this, &ProxySettingsView::confirmDelete);
    }
    // Takes up the spare height, keeping the sections together at the top.
    form->addStretch(1);

    // Comes last because refresh() uses the pickers, lines, count label and delete button created
    // above. The first refresh shows the presenter's present figures; counting waits for
    // showEvent().
    connect(m_presenter, &ProxyPanePresenter::changed, this, &ProxySettingsView::refresh);
    refresh();
}

void ProxySettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The count runs in the background, so the page appears at once with the previous figures and
    // is updated when changed() arrives.
    m_presenter->refreshProxyStats();
}

// Safe to repeat at any time after construction: it reads the presenter and writes only to
// widgets. It runs for preset changes and for new counts alike, and sets everything again each
// time.
void ProxySettingsView::refresh()
{
    for (int index = 0; index < ProxyPanePresenter::presetCount; ++index) {
        // Keeps the picker from announcing a selection that was made by code; the blocker ends
        // with each pass of the loop.
        const QSignalBlocker quiet(m_pickers[index]);
        // A key that names no format leaves its picker without a selection.
        m_pickers[index]->setCurrentIndex(m_pickers[index]->findData(m_presenter->preset(index)));
        // The line follows the effective format rather than the picker. With a stored text that
        // names no format, findData() gives -1 and the picker is blank, yet the line still
        // describes the tier's default.
        m_lines[index]->setText(m_presenter->presetLine(index));
    }
    m_count->setText(m_presenter->countLine());
    // With no files counted there is nothing to delete, so the button is hidden, as it is before
    // the first count has come in.
    m_delete->setVisible(m_presenter->proxyFileCount() > 0);
}

void ProxySettingsView::confirmDelete()
{
    // One confirmation at a time. The guarded pointer turns null by itself once the box is
    // deleted, which allows the next one.
    if (m_confirm)
        return;
    // The same question is used as window title and as main text. Its figures are those known when
    // the box opens; a count that finishes later does not alter them.
    auto *box = new QMessageBox(QMessageBox::Warning, m_presenter->deleteTitle(), m_presenter->deleteTitle(),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    box->setInformativeText(m_presenter->deleteMessage());
    // The pointer is kept because finished is answered by comparing buttons: for custom buttons
    // the result code is no dependable standard value.
    QPushButton *destroy = box->addButton(QStringLiteral("delete all proxies"), QMessageBox::DestructiveRole);
    // Return keeps the files: the destructive choice takes a deliberate click.
    box->setDefaultButton(box->addButton(QStringLiteral("cancel"), QMessageBox::RejectRole));
    // The box frees itself after closing, which also clears m_confirm.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_confirm = box;
    // The box still exists when finished is emitted, so its clicked button can be read here.
    // Anything but the destructive button, such as cancel or Escape, leaves the files alone.
    connect(box, &QMessageBox::finished, this, [this, box, destroy] {
        if (box->clickedButton() == destroy)
            m_presenter->deleteAllProxies();
    });
    // Returns immediately instead of waiting for an answer, so the handler above captures its
    // pointers by value.
    box->open();
}
