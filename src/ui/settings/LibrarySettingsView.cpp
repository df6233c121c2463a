/*
 * Builds the Library pane's widgets and keeps them in step with its presenter. Clicks go to the
 * presenter, whose changed() signal runs refresh(), which reads the whole state again and sets the
 * widgets from it. Dialogs follow the same path: an open question or a stored scan result makes
 * refresh() put up a message box or sheet, and its buttons answer the presenter, which emits
 * changed() again. Because of that loop, handlers here can be re-entered while they run, so
 * m_question and m_sheet are set or cleared before any call that may come back.
 */
#include "ui/settings/LibrarySettingsView.h"

#include "ui/settings/LibraryPanePresenter.h"
#include "ui/settings/PaneParts.h"
#include "ui/settings/UntrackedClipsSheet.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/MainStyle.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using MainStyle::Tone;

namespace {

// Paths wider than this lose their middle, so the row's buttons keep their place.
constexpr int kPathWidth = 320;

using PaneParts::bordered;
using PaneParts::group;

QString elidedPath(const QLabel *label, const QString &path, int width)
{
    // Measured with the label's own font, so the font has to be set before the text is cut.
    return label->fontMetrics().elidedText(path, Qt::ElideMiddle, width);
}

using PaneParts::titledRow;

std::optional<QString> &nextQuestionAnswer()
{
    // One slot shared by all views in the process. Empty means that the next question is really
    // shown.
    static std::optional<QString> answer;
    return answer;
}

} // namespace

LibrarySettingsView::LibrarySettingsView(LibraryPanePresenter *presenter, std::function<void()> showStats,
                                         std::function<void(const QStringList &, QWidget *)> adoptFiles,
                                         QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_showStats(std::move(showStats))
    , m_adoptFiles(std::move(adoptFiles))
{
    // The view takes the presenter over, so it is deleted together with the widgets that read it.
    m_presenter->setParent(this);
    auto *form = new QVBoxLayout(this);
    form->setSpacing(12);

    // 1: the download folder.
    {
        QFrame *box = group(this);
        auto *row = new QHBoxLayout(box);
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(MainStyle::label(QStringLiteral("download folder"), 13, Tone::Primary, QFont::Normal, box));
        m_path = MainStyle::label(QString(), 10, Tone::Secondary, QFont::Normal, box);
        // Set here, before refresh() first measures the path with this font.
        m_path->setFont(MainStyle::monoFont(10));
        m_path->setObjectName(QStringLiteral("folderPath"));
        column->addWidget(m_path);
        m_moveStatus = MainStyle::wrappedLabel(QString(), 10, Tone::Secondary, QFont::Normal, box);
        m_moveStatus->setObjectName(QStringLiteral("moveStatus"));
        // A move that left files behind names them, and why: the line wraps instead of being cut.
        column->addWidget(m_moveStatus);
        // Of the spare width the text column gets three shares and the spacer one, which keeps the
        // buttons at the right edge.
        row->addLayout(column, 3);
        row->addStretch(1);
        m_reset = MainStyle::plainButton(QStringLiteral("reset"), 11, Tone::Secondary, QFont::Normal, box);
        m_reset->setObjectName(QStringLiteral("reset"));
        row->addWidget(m_reset);
        row->addSpacing(8);
        QPushButton *change = bordered(QStringLiteral("change"), "change", box);
        // Kept as a member so that refresh() can disable it during a move, merge or rebuild.
        m_change = change;
        row->addWidget(change);
        form->addWidget(box);
        connect(m_reset, &QPushButton::clicked, this, [this] { m_presenter->resetToDefault(); });
        connect(change, &QPushButton::clicked, this, &LibrarySettingsView::pickFolder);
    }

    // 2: the recent libraries, left out while there is none to show.
    {
        m_recentSection = new QWidget(this);
        m_recentSection->setObjectName(QStringLiteral("recentLibraries"));
        auto *column = new QVBoxLayout(m_recentSection);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(MainStyle::label(QStringLiteral("recent libraries"), 10, Tone::Tertiary, QFont::Normal,
                                           m_recentSection));
        QFrame *box = group(m_recentSection);
        // Stays empty here; refreshRecent() adds one button for each folder and replaces them when
        // the list changes.
        m_recentList = new QVBoxLayout(box);
        column->addWidget(box);
        form->addWidget(m_recentSection);
    }

    // 3: the stats and rebuild rows.
    {
        QFrame *box = group(this);
        auto *column = new QVBoxLayout(box);
        QPushButton *stats = bordered(QStringLiteral("view stats"), "viewStats", box);
        column->addLayout(titledRow(
            MainStyle::label(QStringLiteral("library stats"), 13, Tone::Primary, QFont::Normal, box),
            MainStyle::label(QStringLiteral("clips downloaded, platforms, sources, disk usage"), 11, Tone::Secondary,
                             QFont::Normal, box),
            stats));
        m_rebuildTitle = MainStyle::label(QStringLiteral("rebuild from master log"), 13, Tone::Primary, QFont::Normal, box);
        m_rebuildExplanation = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, box);
        m_rebuildExplanation->setObjectName(QStringLiteral("rebuildExplanation"));
        QPushButton *rebuild = bordered(QStringLiteral("rebuild"), "rebuild", box);
        m_rebuild = rebuild;
        column->addLayout(titledRow(m_rebuildTitle, m_rebuildExplanation, rebuild));
        form->addWidget(box);
        connect(stats, &QPushButton::clicked, this, [this] {
            // The callback may be empty, in which case the button does nothing.
            if (m_showStats)
                m_showStats();
        });
        connect(rebuild, &QPushButton::clicked, this, [this] { m_presenter->rebuildFromMaster(); });
    }

    // 4: library integrity.
    {
        form->addWidget(MainStyle::label(QStringLiteral("library integrity"), 12, Tone::Primary, QFont::DemiBold, this));
        QFrame *box = group(this);
        auto *column = new QVBoxLayout(box);
        auto *picker = new QHBoxLayout;
        picker->addWidget(MainStyle::label(QStringLiteral("file location mode"), 11, Tone::Primary, QFont::Normal, box));
        picker->addStretch(1);
        m_mode = new QButtonGroup(this);
        // Checking one segment unchecks the other, so one mode at most shows as chosen.
        m_mode->setExclusive(true);
        const std::pair<QString, QLatin1String> segments[] = {
            {QStringLiteral("allow external files"), LibraryPanePresenter::externalFriendly},
            {QStringLiteral("home library only"), LibraryPanePresenter::strictLocal},
        };
        auto *segmented = new QHBoxLayout;
        segmented->setSpacing(0);
        for (const auto &segment : segments) {
            // The mode's stored value is passed as the button's name, and refresh() finds the
            // segment to check by comparing that name. Label text can change freely, the name
            // cannot.
            QPushButton *button = bordered(segment.first, segment.second.data(), box);
            button->setCheckable(true);
            m_mode->addButton(button);
            segmented->addWidget(button);
            // Uses clicked, which setChecked() does not emit, so refresh() can set the buttons
            // without writing the mode back. The value is copied because the segments array ends
            // with this block.
            connect(button, &QPushButton::clicked, this,
                    [this, value = QString(segment.second)] { m_presenter->setLocationMode(value); });
        }
        picker->addLayout(segmented);
        column->addLayout(picker);
        m_modeExplanation = MainStyle::wrappedLabel(QString(), 11, Tone::Secondary, QFont::Normal, box);
        m_modeExplanation->setObjectName(QStringLiteral("modeExplanation"));
        column->addWidget(m_modeExplanation);
        form->addWidget(box);
    }

    // 5: untracked clips.
    {
        QFrame *box = group(this);
        auto *column = new QVBoxLayout(box);
        auto *trailing = new QWidget(box);
        auto *stack = new QHBoxLayout(trailing);
        stack->setContentsMargins(0, 0, 0, 0);
        m_scan = bordered(QStringLiteral("scan folder..."), "scanFolder", trailing);
        m_scanning = new QWidget(trailing);
        m_scanning->setObjectName(QStringLiteral("scanIndicator"));
        // The button and the spinner share this place in the row; refresh() shows one and hides
        // the other.
        m_scanning->setFixedWidth(60);
        auto *spinnerRow = new QHBoxLayout(m_scanning);
        spinnerRow->setContentsMargins(0, 0, 0, 0);
        spinnerRow->addWidget(new BusySpinner(14, m_scanning), 0, Qt::AlignCenter);
        stack->addWidget(m_scan);
        stack->addWidget(m_scanning);
        column->addLayout(titledRow(
            MainStyle::label(QStringLiteral("find untracked clips"), 13, Tone::Primary, QFont::Normal, box),
            MainStyle::label(QStringLiteral("scan a folder for media files that aren't in your library yet"), 11,
                             Tone::Secondary, QFont::Normal, box),
            trailing));
        form->addWidget(box);
        connect(m_scan, &QPushButton::clicked, this, &LibrarySettingsView::scanForUntracked);
    }
    form->addStretch(1);

    connect(m_presenter, &LibraryPanePresenter::changed, this, &LibrarySettingsView::refresh);
    connect(m_presenter, &LibraryPanePresenter::adoptRequested, this, [this](const QStringList &files) {
        // The window is looked up when the request arrives, not when the pane is built, since the
        // pane may be placed in its window later.
        if (m_adoptFiles)
            m_adoptFiles(files, window());
    });
    // Fills the widgets for the first time. It has to stay after all the sections, because it uses
    // their members without testing them.
    refresh();
}

UntrackedClipsSheet *LibrarySettingsView::untrackedSheet() const
{
    // Null while no sheet is up; refreshSheet() sets and clears it.
    return m_sheet;
}

void LibrarySettingsView::pickFolder()
{
    // Held weakly, because the pane and its presenter may be gone by the time the dialog hands
    // back a path.
    QPointer<LibraryPanePresenter> model = m_presenter;
    FileDialogs::chooseFolder(window(), QStringLiteral("choose download folder for Corvantis"), QStringLiteral("choose"),
                              [model](const QString &path) {
                                  if (model)
                                      model->pickFolder(path);
                              });
}

void LibrarySettingsView::scanForUntracked()
{
    // Weak for the same reason as in pickFolder(). An empty path is ignored by the presenter.
    QPointer<LibraryPanePresenter> model = m_presenter;
    FileDialogs::chooseFolder(window(), QStringLiteral("choose a folder to scan for media files"), QString(),
                              [model](const QString &path) {
                                  if (model)
                                      model->scanForUntracked(path);
                              });
}

void LibrarySettingsView::refresh()
{
    const QString path = m_presenter->folderText();
    // The label shows the cut path, the tooltip the whole one.
    m_path->setText(elidedPath(m_path, path, kPathWidth));
    m_path->setToolTip(MainStyle::plainToolTip(path));
    // No status hides the label altogether, so it takes no space in the column.
    m_moveStatus->setVisible(m_presenter->moveStatus().has_value());
    m_moveStatus->setText(m_presenter->moveStatus().value_or(QString()));
    m_reset->setVisible(m_presenter->canReset());

    refreshRecent();

    MainStyle::setTone(m_rebuildTitle, m_presenter->rebuildFlashed() ? Tone::Accent : Tone::Primary);
    m_rebuildExplanation->setText(m_presenter->rebuildExplanation());

    // Taken from isStrictLocal() rather than the stored string, so an unknown stored mode still
    // checks a segment: the external one.
    const QString mode = m_presenter->isStrictLocal() ? QString(LibraryPanePresenter::strictLocal)
                                                  : QString(LibraryPanePresenter::externalFriendly);
    for (QAbstractButton *button : m_mode->buttons())
        button->setChecked(button->objectName() == mode);
    m_modeExplanation->setText(m_presenter->locationModeExplanation());

    m_scan->setVisible(!m_presenter->isScanningUntracked());
    m_scanning->setVisible(m_presenter->isScanningUntracked());

    // A move across drives takes minutes: nothing else changes the folder or the log meanwhile.
    const bool idle = !m_presenter->isBusy();
    // The recent section is disabled as a whole, which covers buttons that refreshRecent() adds
    // later. The scan button is left out, since a scan changes neither folder nor log.
    m_change->setEnabled(idle);
    m_reset->setEnabled(idle);
    m_rebuild->setEnabled(idle);
    m_recentSection->setEnabled(idle);

    refreshSheet();
    // Kept last: a prepared answer acts on the presenter at once, which emits changed() and runs
    // refresh() again inside this call. With nothing after it, no stale state is drawn over the
    // newer one.
    refreshQuestion();
}

void LibrarySettingsView::setNextQuestionAnswerForTesting(std::optional<QString> buttonText)
{
    // Used up by the next question. The text must equal a button's, such as "join" or "move 12
    // files"; any other text counts as cancel.
    nextQuestionAnswer() = std::move(buttonText);
}

void LibrarySettingsView::refreshQuestion()
{
    const bool move = m_presenter->showMoveConfirm();
    const bool join = m_presenter->showJoinConfirm();
    const bool rebuild = m_presenter->showRebuildConfirm();
    // changed() arrives many times while a box is up, for instance from a settings write, and must
    // not stack a second one.
    if (m_question || (!move && !join && !rebuild))
        return;
    // Should more than one question be open, move goes before join and join before rebuild. Title,
    // text and buttons follow that same order.
    auto *box = new QMessageBox(QMessageBox::Question,
                                move   ? QString(LibraryPanePresenter::moveTitle)
                                : join ? QString(LibraryPanePresenter::joinTitle)
                                       : QString(LibraryPanePresenter::rebuildTitle),
                                move   ? m_presenter->moveMessage()
                                : join ? m_presenter->joinMessage()
                                       : m_presenter->rebuildMessage(),
                                QMessageBox::NoButton, window());
    // Texts from the file system (folder names) stay plain.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPointer<LibraryPanePresenter> model = m_presenter;
    // Each button answers the presenter; a window closed any other way cancels.
    const auto answer = [model, move, join, rebuildText = m_presenter->rebuildButtonText()](const QString &text) {
        if (!model)
            return;
        if (!move && !join) {
            model->answerRebuild(text == rebuildText);
        } else if (move) {
            using Answer = LibraryPanePresenter::MoveAnswer;
            // The move button's text holds the file count, such as "move 12 files", and is built
            // again for the comparison. It matches as long as the count stays the same while the
            // box is up.
            model->answerMove(text == model->moveButtonText()                 ? Answer::Move
                              : text == QLatin1String("just change folder") ? Answer::JustChangeFolder
                                                                             : Answer::Cancel);
        } else {
            model->answerJoin(text == QLatin1String("join"));
        }
    };
    if (move) {
        box->addButton(m_presenter->moveButtonText(), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("just change folder"), QMessageBox::DestructiveRole);
    } else if (join) {
        box->addButton(QStringLiteral("join"), QMessageBox::AcceptRole);
    } else {
        box->addButton(m_presenter->rebuildButtonText(), QMessageBox::AcceptRole);
    }
    box->addButton(QStringLiteral("cancel"), QMessageBox::RejectRole);
    // finished comes for buttons and for other ways of closing. Without a clicked button the text
    // is empty, matches no button and so cancels.
    connect(box, &QMessageBox::finished, this, [box, answer] {
        answer(box->clickedButton() ? box->clickedButton()->text() : QString());
    });
    m_question = box;
    // Takes the prepared answer out of its slot, so it serves a single question.
    if (std::optional<QString> text = std::exchange(nextQuestionAnswer(), std::nullopt)) {
        // Cleared before answering, because the answer can emit changed() and come back here; a
        // pointer left in place would hold back a follow-up question. The box was never shown, so
        // it is deleted without closing.
        m_question = nullptr;
        box->deleteLater();
        answer(*text);
        return;
    }
    // Returns at once; the answer comes later through finished.
    box->open();
}

void LibrarySettingsView::refreshRecent()
{
    const QStringList recent = m_presenter->recentFoldersExcludingCurrent();
    m_recentSection->setVisible(!recent.isEmpty());
    // Most redraws leave the list as it was. Keeping the buttons then avoids replacing one under
    // the mouse on every changed().
    if (recent == m_recentShown)
        return;
    m_recentShown = recent;
    // A button may be the one being clicked: it goes once its click has been handled.
    while (QLayoutItem *item = m_recentList->takeAt(0)) {
        if (QWidget *button = item->widget()) {
            // Hidden at once, since the deletion waits for the event loop and the old button would
            // otherwise show beside the new ones.
            button->hide();
            button->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting it does not delete the widget
        // it held.
        delete item;
    }
    for (const QString &folder : recent) {
        const QString shown = LibraryPanePresenter::shownPath(folder);
        QPushButton *button = MainStyle::plainButton(QString(), 11, Tone::Secondary, QFont::Normal,
                                                     m_recentList->parentWidget());
        button->setFont(MainStyle::monoFont(11));
        // Cut after the monospaced font is set, as the width of 420 is measured with that font.
        // The tooltip keeps the full path, without the "~".
        button->setText(button->fontMetrics().elidedText(shown, Qt::ElideMiddle, 420));
        button->setToolTip(MainStyle::plainToolTip(folder));
        button->setObjectName(folder);
        m_recentList->addWidget(button, 0, Qt::AlignLeft);
        // The folder is copied into the handler, so the click does not depend on the shortened
        // text or on the list still being the same.
        connect(button, &QPushButton::clicked, this, [this, folder] { m_presenter->switchFolder(folder); });
    }
}

void LibrarySettingsView::refreshSheet()
{
    const auto &results = m_presenter->untrackedResults();
    // The stored result decides: a result without a sheet opens one, a sheet without a result is
    // closed, and the other two cases need nothing.
    if (results && !m_sheet) {
        QPointer<LibraryPanePresenter> model = m_presenter;
        m_sheet = new UntrackedClipsSheet(
            *results,
            [model](const QStringList &files) {
                // Both callbacks hold the presenter weakly, since the sheet may call them after it
                // has gone.
                if (model)
                    model->adoptSelected(files);
            },
            [model] {
                if (model)
                    model->dismissUntracked();
            },
            this);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet->open();
    } else if (!results && m_sheet) {
        UntrackedClipsSheet *sheet = m_sheet;
        // Cleared before reject(), which can lead back here through the dismiss callback; that
        // inner call then finds no sheet to close.
        m_sheet = nullptr;
        // A sheet that the user has already closed is no longer visible and is not rejected a
        // second time.
        if (sheet->isVisible())
            sheet->reject();
    }
}
