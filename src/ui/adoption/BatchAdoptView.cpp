/*
 * Builds the batch sheet's widgets and maps the presenter's state onto them. State flows one way:
 * a click on a row or button calls the presenter or the items model, their signals come back, and
 * the refresh, evidence and single-file methods read the current state anew. The popup, the
 * single-file view and the rename preview are held through guarded pointers that also serve as
 * "already open" checks. Closing is a two-step exchange: user gestures only run the dismiss
 * action, and dismiss() is what really ends the dialog.
 */
#include "ui/adoption/BatchAdoptView.h"

#include "core/adoption/AnalysisTag.h"
#include "core/adoption/BatchAdoptModel.h"
#include "ui/adoption/AdoptionSheets.h"
#include "ui/adoption/BatchAdoptRowDelegate.h"
#include "ui/adoption/BatchAdoptSheetPresenter.h"
#include "ui/adoption/BatchPalette.h"
#include "ui/adoption/EvidencePopup.h"
#include "ui/adoption/RenamePreviewSheet.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/RevealFile.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/Symbols.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

constexpr int kWidth = 520;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    MainStyle::setTone(line, Tone::Tertiary);
    return line;
}

// The tone is read from `sheet`, whose text colour the label's own palette no longer shows.
void paintTone(QLabel *label, BatchTone tone, const QWidget *sheet)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, BatchPalette::color(tone, sheet));
    label->setPalette(palette);
}

// A strip of background in primary at `percent` opacity.
QWidget *tintedStrip(int percent, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    // A plain widget does not paint its palette's background unless asked to.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor tint = palette.color(QPalette::WindowText);
    // The tint is mixed into an opaque colour, channel by channel: at 3 percent a window channel
    // of 1.0 and a text channel of 0.0 give 1.0 * 0.97 + 0.0 * 0.03 = 0.97.
    const float share = percent / 100.0f;
    palette.setColor(QPalette::Window, QColor::fromRgbF(window.redF() * (1 - share) + tint.redF() * share,
                                                        window.greenF() * (1 - share) + tint.greenF() * share,
                                                        window.blueF() * (1 - share) + tint.blueF() * share));
    strip->setPalette(palette);
    return strip;
}

} // namespace

BatchAdoptView::BatchAdoptView(const QStringList &files, std::function<void()> onDismiss,
                               const AdoptionServices &services, QWidget *parent)
    : QDialog(parent)
    , m_onDismiss(std::move(onDismiss))
    , m_services(services)
    , m_sheet(new BatchAdoptSheetPresenter(files, services.library, this))
{
    setWindowTitle(QStringLiteral("batch adopt"));
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The dialog follows its layout's size hint, so showing or hiding a line below resizes the
    // sheet, and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The header and footer builders append to layout(), so the column must already be installed,
    // and the order of these calls is the order on screen.
    buildHeader();
    column->addWidget(divider(this));

    m_strip = tintedStrip(3, this);
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(16, 6, 16, 6);
    strip->setSpacing(16);
    // The labels are made once and stay hidden; refreshSummary() fills as many as there are texts.
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(m_strip);
        label->setTextFormat(Qt::PlainText);
        label->hide();
        m_stripLabels << label;
        strip->addWidget(label);
    }
    strip->addStretch(1);
    // An empty strip keeps the height of its text.
    m_strip->setMinimumHeight(QFontMetrics(MainStyle::font(10)).height() + 12);
    column->addWidget(m_strip);

    m_offline = new QWidget(this);
    auto *offline = new QHBoxLayout(m_offline);
    offline->setContentsMargins(16, 4, 16, 4);
    offline->setSpacing(4);
    auto *wifi = new QLabel(m_offline);
    wifi->setPixmap(Symbols::pixmap(Symbol::WifiSlash, Symbols::orange(), 9, devicePixelRatioF()));
    offline->addWidget(wifi);
    offline->addWidget(
        MainStyle::label(QStringLiteral("offline: auto-detection may be incomplete without an internet connection"), 10,
                         Tone::Orange, QFont::Normal, m_offline));
    offline->addStretch(1);
    column->addWidget(m_offline);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("batchAdoptList"));
    m_list->setModel(&m_sheet->items());
    m_delegate = new BatchAdoptRowDelegate(*m_sheet, m_list);
    m_list->setItemDelegate(m_delegate);
    // Lets the view measure one row and reuse the result, which holds only while the delegate
    // gives every row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // No editor opens, yet mouse events still reach the delegate's editorEvent(), which is where
    // the row's clicks are handled.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // Below the last row the list shows the sheet's own background.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, listPalette.color(QPalette::Window));
    m_list->setPalette(listPalette);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    // The list fills its greatest height (400) and the sheet's width, and scrolls beyond them.
    m_list->setFixedSize(kWidth, 400);
    column->addWidget(m_list);
    column->addWidget(divider(this));
    buildFooter();

    m_resultLine = new QWidget(this);
    auto *result = new QHBoxLayout(m_resultLine);
    result->setContentsMargins(16, 0, 16, 8);
    m_result = MainStyle::label(QString(), 10, Tone::Secondary, QFont::Normal, m_resultLine);
    m_result->setTextFormat(Qt::PlainText);
    // One line that never widens the sheet.
    m_result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    result->addWidget(m_result, 1);
    column->addWidget(m_resultLine);

    BatchAdoptModel &items = m_sheet->items();
    connect(m_sheet, &BatchAdoptSheetPresenter::summaryChanged, this, &BatchAdoptView::refreshSummary);
    connect(&items, &BatchAdoptModel::offlineChanged, this, &BatchAdoptView::refreshOffline);
    connect(&items, &BatchAdoptModel::receiptStatusChanged, this, &BatchAdoptView::refreshResult);
    // The dots are drawn by the delegate, so a new phase repaints the viewport. The overload
    // without arguments is chosen, which drops the phase.
    connect(m_sheet, &BatchAdoptSheetPresenter::scanningDotPhaseChanged, m_list->viewport(),
            qOverload<>(&QWidget::update));
    connect(m_sheet, &BatchAdoptSheetPresenter::evidenceChanged, this, &BatchAdoptView::showEvidence);
    connect(m_sheet, &BatchAdoptSheetPresenter::singleAdoptItemChanged, this, &BatchAdoptView::openSingleFile);
    // The button's rectangle is dropped, because showEvidence() scrolls the row into view and then
    // measures the button again.
    connect(m_delegate, &BatchAdoptRowDelegate::infoRequested, m_sheet,
            [this](int row) { m_sheet->toggleEvidence(row); });
    connect(m_delegate, &BatchAdoptRowDelegate::revealRequested, this, &BatchAdoptView::reveal);
    // A popup follows its row when the list scrolls or the rows are built anew.
    connect(&items, &QAbstractItemModel::modelReset, this, &BatchAdoptView::showEvidence);

    // The widgets start with default visibility and empty texts, so the state is applied once by
    // hand before any signal arrives.
    refreshSummary();
    refreshOffline();
    refreshResult();
}

BatchAdoptView::~BatchAdoptView() = default;

BatchAdoptModel &BatchAdoptView::items() const
{
    return m_sheet->items();
}

// Null when no popup is open: the guarded pointer clears itself once the popup is deleted. The
// next two getters work the same way.
EvidencePopup *BatchAdoptView::evidencePopup() const
{
    return m_popup;
}

QDialog *BatchAdoptView::singleFileView() const
{
    return m_singleFile;
}

QDialog *BatchAdoptView::renamePreview() const
{
    return m_renamePreview;
}

void BatchAdoptView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(2);
    column->addWidget(MainStyle::label(QStringLiteral("batch adopt"), 14, Tone::Primary, QFont::DemiBold, header), 0,
                      Qt::AlignHCenter);
    m_count = MainStyle::label(m_sheet->headerText(), 11, Tone::Secondary, QFont::Normal, header);
    column->addWidget(m_count, 0, Qt::AlignHCenter);
    layout()->addWidget(header);
}

void BatchAdoptView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    m_close = new QPushButton(QStringLiteral("close"), footer);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press this
    // one.
    m_close->setAutoDefault(false);
    row->addWidget(m_close);
    row->addStretch(1);

    m_progress = new QWidget(footer);
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    auto *spinner = new QProgressBar(m_progress);
    // An empty range makes the bar a busy indicator without a percentage; the figures are in the
    // text beside it.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 8);
    progress->addWidget(spinner);
    m_progressText = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, m_progress);
    progress->addWidget(m_progressText);
    row->addWidget(m_progress);

    m_rename = new QPushButton(QStringLiteral("rename preview"), footer);
    m_rename->setFont(MainStyle::font(11));
    m_rename->setAutoDefault(false);
    row->addWidget(m_rename);
    m_hint = new QLabel(BatchSheetRules::editHint, footer);
    m_hint->setTextFormat(Qt::PlainText);
    row->addWidget(m_hint);
    m_adopt = MainStyle::prominentButton(QString(), footer);
    row->addWidget(m_adopt);
    layout()->addWidget(footer);

    connect(m_close, &QPushButton::clicked, this, [this] {
        // The action is read at the moment of the click, so one installed later through
        // setOnDismiss() takes effect here too.
        if (m_onDismiss)
            m_onDismiss();
    });
    connect(m_rename, &QPushButton::clicked, this, &BatchAdoptView::openRenamePreview);
    connect(m_adopt, &QPushButton::clicked, m_sheet, &BatchAdoptSheetPresenter::adoptSelected);
}

void BatchAdoptView::refreshSummary()
{
    const bool hasItems = !m_sheet->items().items().isEmpty();
    m_strip->setVisible(hasItems);
    const QList<BatchSheetRules::StripText> texts = m_sheet->stripTexts();
    for (qsizetype i = 0; i < m_stripLabels.size(); ++i) {
        QLabel *label = m_stripLabels.at(i);
        // Labels beyond the texts are hidden, not removed: with two texts, labels 0 and 1 are
        // filled and labels 2 and 3 disappear until needed again.
        if (i >= texts.size()) {
            label->hide();
            continue;
        }
        const BatchSheetRules::StripText &text = texts.at(i);
        label->setText(text.text);
        label->setFont(MainStyle::font(10, text.medium ? QFont::Medium : QFont::Normal));
        paintTone(label, text.tone, this);
        label->show();
    }

    const BatchSheetRules::Footer footer = m_sheet->footer();
    // An empty progress text is the footer's way of saying that no run is shown; an empty adopt
    // label hides its button likewise.
    const bool running = !footer.progress.isEmpty();
    m_progress->setVisible(running);
    m_progressText->setText(footer.progress);
    m_rename->setVisible(footer.renamePreview);
    using Hint = BatchSheetRules::Footer::Hint;
    m_hint->setVisible(footer.hint != Hint::None);
    // The hint's wording is fixed; only its size and tone depend on the case. For None neither is
    // touched, since the label is hidden.
    if (footer.hint == Hint::BesideAdopt) {
        m_hint->setFont(MainStyle::font(10));
        MainStyle::setTone(m_hint, Tone::Secondary);
    } else if (footer.hint == Hint::Unidentified) {
        m_hint->setFont(MainStyle::font(11));
        MainStyle::setTone(m_hint, Tone::Orange);
    }
    m_adopt->setVisible(!footer.adoptLabel.isEmpty());
    m_adopt->setText(footer.adoptLabel);
}

void BatchAdoptView::refreshOffline()
{
    m_offline->setVisible(m_sheet->items().isOffline());
}

void BatchAdoptView::refreshResult()
{
    const QString &status = m_sheet->items().receiptStatus();
    m_result->setText(status);
    m_resultLine->setVisible(!status.isEmpty());
}

QRect BatchAdoptView::infoButtonRect(int row) const
{
    const QModelIndex index = m_sheet->items().index(row);
    const QRect rowRect = m_list->visualRect(index);
    // A row without a rectangle in the list ends here, before its item is looked up by position.
    if (!rowRect.isValid())
        return {};
    const BatchItem &item = m_sheet->items().items().at(row);
    // Uses the delegate's own geometry with the row's current tag label, so the result matches the
    // area that takes the clicks.
    return BatchAdoptRowDelegate::hitsIn(rowRect, BatchRowRules::analysisTag(item).label).info;
}

void BatchAdoptView::showEvidence()
{
    const int row = m_sheet->evidenceRow();
    // Closes a popup whose item is no longer the open one or has left the list. The test for a
    // negative row comes first, because at(row) needs a valid position.
    if (m_popup && (row < 0 || m_popup->itemId() != m_sheet->items().items().at(row).id)) {
        EvidencePopup *old = m_popup;
        // Cleared before closing, because closed() can lead through evidenceDismissed() and
        // evidenceChanged() back into this method, which must not find the old popup again.
        m_popup = nullptr;
        old->close();
        old->deleteLater();
    }
    // A popup still here already belongs to the open item, so it is kept instead of being built
    // again.
    if (row < 0 || m_popup)
        return;
    const BatchItem item = m_sheet->items().items().at(row);
    m_popup = new EvidencePopup(item, this);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = item.id;
    connect(m_popup, &EvidencePopup::closed, m_sheet, [sheet = m_sheet](const QUuid &closed) {
        sheet->evidenceDismissed(closed);
    });
    connect(m_popup, &EvidencePopup::pressedOutside, this,
            [this, id](const QPoint &at) { evidencePressedOutside(id, at); });
    // Scrolling has to come before measuring, as the button's rectangle depends on the scroll
    // position.
    m_list->scrollTo(m_sheet->items().index(row));
    const QRect button = infoButtonRect(row);
    // The popup has not been shown yet; this gives it the real width and height that the placement
    // below uses.
    m_popup->adjustSize();
    // Beside the button, toward the trailing side, its middle at the button's middle.
    const QPoint anchor = m_list->viewport()->mapToGlobal(QPoint(button.right() + 4, button.center().y()));
    // With the button's middle at y 300 and a popup 200 high, the top lands at 300 - 100 = 200.
    QPoint at(anchor.x(), anchor.y() - m_popup->height() / 2);
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // Without room on the right the popup flips to the button's left. On a screen ending at
        // 1919, an anchor at 1800 and a width of 300 reach 2100, so a button starting at 1777 puts
        // the popup at 1777 - 4 - 300 = 1473.
        if (at.x() + m_popup->width() > room.right())
            at.setX(m_list->viewport()->mapToGlobal(button.topLeft()).x() - 4 - m_popup->width());
        // std::clamp needs an upper bound no lower than the lower one. The inner max keeps that
        // true for a popup taller than the screen, which then starts at the top edge.
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - m_popup->height())));
    }
    m_popup->move(at);
    m_popup->show();
}

void BatchAdoptView::evidencePressedOutside(const QUuid &closedId, const QPoint &globalPosition)
{
    // The press that closed the popup is not replayed: a press on another row's info button
    // moves the popup there, one on the same button only closes it.
    const QPoint at = m_list->viewport()->mapFromGlobal(globalPosition);
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid() || !infoButtonRect(index.row()).contains(at))
        return;
    // Once the popup's closing has cleared the open id, toggling the same row would open it
    // straight away again.
    if (m_sheet->items().items().at(index.row()).id == closedId)
        return;
    m_sheet->toggleEvidence(index.row());
}

void BatchAdoptView::openSingleFile()
{
    // This one slot serves both directions of the signal: an item set opens the view, an item
    // cleared closes it.
    const std::optional<BatchItem> &item = m_sheet->singleAdoptItem();
    if (!item) {
        // The close step takes the single-file view down.
        if (m_singleFile)
            m_singleFile->close();
        return;
    }
    // One view at a time: a further hand-off does not stack a second dialog.
    if (m_singleFile)
        return;
    // Copied because `item` refers to the presenter's optional, which is reset before the closing
    // callback has finished using these values.
    const QUuid id = item->id;
    const QString filename = item->filename;
    // Shared by the two endings, so that the first one decides. After the view's own buttons,
    // onDismiss sets it and the later finished() finds the item already cleared; after any other
    // closing, finished() sets it and a late onDismiss does nothing.
    auto ended = std::make_shared<bool>(false);
    QPointer<BatchAdoptSheetPresenter> sheet = m_sheet;
    auto onDismiss = [sheet, ended, id, filename] {
        if (*ended || !sheet)
            return;
        *ended = true;
        sheet->singleFileDismissed(id, filename);
    };
    const QString initialURL = BatchAdoptSheetPresenter::initialURL(*item);
    // A factory in the services replaces the standard view; both get the same arguments and the
    // same callback.
    QDialog *view = m_services.singleFileView
                        ? m_services.singleFileView(item->filename, item->url, initialURL, onDismiss, this)
                        : new ExternalFileAdoptionView(item->filename, item->url, initialURL, onDismiss, m_services.library,
                                                       m_services.settings, this);
    // A factory that returns null opens nothing.
    if (!view)
        return;
    // Deletion on close also empties m_singleFile, which lets the next row click open a view
    // again.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowModality(Qt::WindowModal);
    m_singleFile = view;
    // Taken down any other way, the view leaves the items as they are.
    connect(view, &QDialog::finished, m_sheet, [sheet, ended] {
        *ended = true;
        if (sheet)
            sheet->singleFileClosed();
    });
    // open() returns at once, unlike exec(), so the scan and its signals carry on in the same
    // event loop.
    view->open();
}

void BatchAdoptView::openRenamePreview()
{
    if (m_renamePreview)
        return;
    // Runs before the preview is built, since the preview works on the same model.
    m_sheet->items().prepareRenamePreview();
    auto *preview = new RenamePreviewSheet(m_sheet->items(), this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::WindowModal);
    m_renamePreview = preview;
    preview->open();
}

void BatchAdoptView::reveal(int row)
{
    const QList<BatchItem> &items = m_sheet->items().items();
    // The row number arrives by signal, so it is checked against the list as it is now.
    if (row >= 0 && row < items.size())
        RevealFile::show(items.at(row).url, this);
}

void BatchAdoptView::showEvent(QShowEvent *event)
{
    // On a short screen the list gives up rows, so that the buttons below it stay in reach.
    ScreenFit::fitSheet(this, m_list, 120);
    QDialog::showEvent(event);
    // Paired with hideEvent(), so the timer does not tick for a hidden sheet.
    m_sheet->setDotsRunning(true);
    // Called on every showing; the presenter lets only the first one through.
    m_sheet->start();
}

void BatchAdoptView::hideEvent(QHideEvent *event)
{
    m_sheet->setDotsRunning(false);
    QDialog::hideEvent(event);
}

void BatchAdoptView::dismiss()
{
    // Must be set before done(): from here on reject() and closeEvent() pass to QDialog instead of
    // running the dismiss action again.
    m_dismissed = true;
    done(QDialog::Rejected);
}

void BatchAdoptView::reject()
{
    // Escape, like "close", only asks the presenter to close the sheet.
    if (m_dismissed) {
        QDialog::reject();
        return;
    }
    // Without an action nothing happens and the sheet stays open.
    if (m_onDismiss)
        m_onDismiss();
}

void BatchAdoptView::closeEvent(QCloseEvent *event)
{
    if (m_dismissed) {
        QDialog::closeEvent(event);
        return;
    }
    // Refusing the event keeps the window up until the owner answers with dismiss(), which may
    // happen inside the call below.
    event->ignore();
    if (m_onDismiss)
        m_onDismiss();
}
