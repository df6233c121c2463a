/*
 * Builds the sheet that asks what to do with a playlist link, and keeps it in step with a model
 * that holds all its state. A click or an edit calls the model, the model changes and signals, and
 * refresh() redraws both blocks from it, so the widgets decide nothing themselves. Answers leave
 * through the model's signals, not the dialog's result code. The sheet then stays open until
 * dismiss() is called, as Escape and the close button are turned into a cancel answer. The entry
 * rows are drawn by a delegate that leaves mouse ticking to the list's clicked signal.
 */
#include "ui/playlist/PlaylistDialog.h"

#include "ui/playlist/PlaylistDialogModel.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/Symbols.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int rowPadV = 6;
constexpr int rowPadH = 8;
constexpr int checkSize = 14;

// One entry: its tick and its title (at most two lines), the whole row one click target, every
// second row faintly shaded.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Gives a row room for one or two lines of its title, using the same font, paddings and tick
    // width as paint(). Change one of the two and the other must follow, or text is cut off or
    // leaves a gap.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QFontMetrics metrics(MainStyle::font(12));
        // Measured against the list's own width: the option's rectangle is not set when the
        // view asks for a row's height.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const int rowWidth = view ? view->viewport()->width() : option.rect.width();
        // With a viewport 392 wide the text gets 392 - 16 - 14 - 10 = 352. The floor of 40 keeps
        // the width positive while the view is still very narrow.
        const int textWidth = qMax(40, rowWidth - 2 * rowPadH - checkSize - 10);
        const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 2 * metrics.lineSpacing()),
                                                  Qt::TextWordWrap, index.data().toString());
        // The bounding rectangle may grow past the two lines passed in, so the count is clamped: a
        // title wrapping to four lines still gets two, and an empty title gets one, so its tick
        // has room.
        const int lines = qMin(2, qMax(1, bounds.height() / metrics.lineSpacing()));
        return {rowWidth, lines * metrics.lineSpacing() + 2 * rowPadV};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter is shared by all rows, so font and pen are put back at the end.
        painter->save();
        const QWidget *view = option.widget;
        // Rows count from 0, so the second, fourth and so on are shaded.
        if (index.row() % 2 == 1) {
            QColor shade = MainStyle::color(view, MainStyle::Tone::Primary);
            shade.setAlphaF(0.02f);
            painter->fillRect(option.rect, shade);
        }
        const bool selected = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        const QRect inner = option.rect.adjusted(rowPadH, rowPadV, -rowPadH, -rowPadV);
        // Centres the tick on the first text line, not on the row, so it stays beside the start of
        // a two-line title. With a line spacing of 18 it sits (18 - 14) / 2 = 2 below the top.
        const QRect box(inner.left(), inner.top() + (QFontMetrics(MainStyle::font(12)).lineSpacing() - checkSize) / 2,
                        checkSize, checkSize);
        const QColor boxColor = selected ? MainStyle::color(view, MainStyle::Tone::Accent)
                                         : MainStyle::color(view, MainStyle::Tone::Secondary);
        // The pixmap is asked for at the device's pixel ratio, so that it stays sharp on
        // high-density screens.
        painter->drawPixmap(box, Symbols::pixmap(selected ? Symbol::CheckmarkSquareFill : Symbol::Square, boxColor,
                                                 checkSize, painter->device()->devicePixelRatioF()));
        const QRect text = inner.adjusted(checkSize + 10, 0, 0, 0);
        painter->setFont(MainStyle::font(12));
        painter->setPen(MainStyle::color(view, MainStyle::Tone::Primary));
        const QFontMetrics metrics(painter->font());
        // Two lines at most: whatever does not fit ends in an ellipsis.
        QString title = index.data().toString();
        const QRect two = metrics.boundingRect(text, Qt::TextWordWrap, title);
        // Elision works on a single line, so the limit is the width of two lines, less about four
        // characters because wrapping at words leaves line ends unfilled. With a text width of 352
        // and an average character of 7 that is 704 - 28 = 676.
        if (two.height() > 2 * metrics.lineSpacing())
            title = metrics.elidedText(title, Qt::ElideRight, text.width() * 2 - metrics.averageCharWidth() * 4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
        painter->restore();
    }

    // The row's click handler is the one that toggles. Left to the base class, a click on the
    // painted box would also hit the style's own check indicator and toggle a second time,
    // undoing the first.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Returning false only says the delegate did not use the event; the view still emits
        // clicked, which the dialog connects to the model's toggle(). Other events, such as key
        // presses, go on to the base class, which can tick a row through setData().
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return false;
        default:
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        }
    }
};

// The entry list: a shaded rounded panel, at most 300 points high.
class EntryList : public QListView
{
public:
    explicit EntryList(QWidget *parent)
        : QListView(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // Titles take one or two lines, so each row has to be measured for itself.
        setUniformItemSizes(false);
        // The tick is the only mark a row carries; a selection highlight beside it would read as a
        // second state.
        setSelectionMode(QAbstractItemView::NoSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setMaximumHeight(300);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        setCursor(Qt::PointingHandCursor);
    }

    // Asks for just the height of the rows, up to 300, and stops measuring once that is reached,
    // so a long playlist costs no more than the rows that fit. Three rows of 30 give 92; eleven
    // would give 332 and are held to 300. A model must be set before this is called.
    QSize sizeHint() const override
    {
        int height = 0;
        for (int row = 0; row < model()->rowCount() && height < 300; ++row)
            height += sizeHintForRow(row);
        return {QListView::sizeHint().width(), qMin(300, height + 2)};
    }

protected:
    // Rows wrap by the view's width, so the height it asks for follows every change of width.
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }

    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class opens its own on the same
            // viewport, since a widget can have only one active painter. The panel is painted
            // first so that the rows land on top of it.
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = MainStyle::color(this, MainStyle::Tone::Primary);
            fill.setAlphaF(0.03f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(viewport()->rect()), 6, 6);
        }
        QListView::paintEvent(event);
    }
};

QPushButton *borderedButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return typed in the
    // label field could then press one of them.
    button->setAutoDefault(false);
    button->setFont(MainStyle::font(13));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The two blocks are created before the buttons inside them, which take them as parents. That
// relies on the order of the member declarations in the class, not on the order written here.
PlaylistDialog::PlaylistDialog(PlaylistDialogModel *model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_subtitle(MainStyle::label(model->subtitle(), 12, MainStyle::Tone::Secondary, QFont::Normal, this))
    , m_label(new QLineEdit(this))
    , m_choice(new QWidget(this))
    , m_single(MainStyle::prominentButton(QStringLiteral("single video only"), m_choice))
    , m_showList(borderedButton(model->showListText(), m_choice))
    , m_choiceCancel(MainStyle::plainButton(QStringLiteral("cancel"), 11, MainStyle::Tone::Secondary, QFont::Normal, m_choice))
    , m_listBlock(new QWidget(this))
    , m_count(MainStyle::label(QString(), 11, MainStyle::Tone::Secondary, QFont::Normal, m_listBlock))
    , m_selectAll(MainStyle::plainButton(QStringLiteral("select all"), 11, MainStyle::Tone::Accent, QFont::Normal, m_listBlock))
    , m_deselectAll(MainStyle::plainButton(QStringLiteral("deselect all"), 11, MainStyle::Tone::Accent, QFont::Normal, m_listBlock))
    , m_entries(new EntryList(m_listBlock))
    , m_listCancel(borderedButton(QStringLiteral("cancel"), m_listBlock))
    , m_confirm(MainStyle::prominentButton(QString(), m_listBlock))
{
    setWindowTitle(QStringLiteral("playlist"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(440);
    // The dialog takes ownership, so the model lives as long as the widgets that read it and is
    // destroyed with them.
    model->setParent(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // The layout keeps the window at its size hint, so the sheet grows or shrinks by itself when
    // refresh() swaps the blocks. The width stays 440: 392 for the subtitle or the list, plus two
    // margins of 24.
    column->setSizeConstraint(QLayout::SetFixedSize);

    QLabel *title = MainStyle::label(QStringLiteral("looks like this link is a playlist!"), 16, MainStyle::Tone::Primary,
                                     QFont::Bold, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFixedWidth(392);
    column->addWidget(m_subtitle);

    auto *labelBlock = new QVBoxLayout;
    labelBlock->setSpacing(4);
    labelBlock->setAlignment(Qt::AlignHCenter);
    labelBlock->addWidget(MainStyle::label(QStringLiteral("add project-label"), 12, MainStyle::Tone::Secondary,
                                           QFont::Medium, this),
                          0, Qt::AlignHCenter);
    m_label->setPlaceholderText(QStringLiteral("e.g. 2026-houston-protests"));
    m_label->setFont(MainStyle::monoFont(13));
    m_label->setMaximumWidth(240);
    m_label->setMinimumWidth(240);
    m_label->setText(model->tagText());
    labelBlock->addWidget(m_label, 0, Qt::AlignHCenter);
    labelBlock->addWidget(MainStyle::label(QStringLiteral("lowercase letters, numbers, and dashes only"), 10,
                                           MainStyle::Tone::Tertiary, QFont::Normal, this),
                          0, Qt::AlignHCenter);
    column->addLayout(labelBlock);

    auto *choices = new QVBoxLayout(m_choice);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(10);
    choices->setAlignment(Qt::AlignHCenter);
    // Set once, since whether the link names a single video does not change during the model's
    // life.
    m_single->setVisible(model->offersSingle());
    choices->addWidget(m_single, 0, Qt::AlignHCenter);
    choices->addWidget(m_showList, 0, Qt::AlignHCenter);
    choices->addWidget(m_choiceCancel, 0, Qt::AlignHCenter);
    column->addWidget(m_choice);

    auto *list = new QVBoxLayout(m_listBlock);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->addWidget(m_count);
    header->addStretch();
    header->addWidget(m_selectAll);
    header->addWidget(MainStyle::label(QStringLiteral("·"), 11, MainStyle::Tone::Tertiary, QFont::Normal, m_listBlock));
    header->addWidget(m_deselectAll);
    list->addLayout(header);
    m_entries->setModel(model);
    // A view does not own its delegate, so the list is made its parent to have it deleted along.
    m_entries->setItemDelegate(new EntryDelegate(m_entries));
    m_entries->setFixedWidth(392);
    list->addWidget(m_entries);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(m_listCancel);
    buttons->addWidget(m_confirm);
    buttons->addStretch();
    list->addLayout(buttons);
    m_listBlock->setVisible(false);
    column->addWidget(m_listBlock);

    // textEdited fires for the user's typing but not for setText(), so writing the filtered text
    // back below does not start another round.
    connect(m_label, &QLineEdit::textEdited, model, &PlaylistDialogModel::setTagText);
    // The field is written only when it differs, because setText() moves the cursor to the end,
    // which would disturb typing in the middle of a label that needed no filtering.
    connect(model, &PlaylistDialogModel::tagTextChanged, this, [this](const QString &text) {
        if (m_label->text() != text)
            m_label->setText(text);
    });
    connect(m_single, &QPushButton::clicked, model, &PlaylistDialogModel::chooseSingle);
    connect(m_showList, &QPushButton::clicked, model, &PlaylistDialogModel::showList);
    connect(m_choiceCancel, &QPushButton::clicked, model, &PlaylistDialogModel::cancel);
    connect(m_listCancel, &QPushButton::clicked, model, &PlaylistDialogModel::cancel);
    connect(m_confirm, &QPushButton::clicked, model, &PlaylistDialogModel::confirm);
    connect(m_selectAll, &QPushButton::clicked, model, &PlaylistDialogModel::selectAll);
    connect(m_deselectAll, &QPushButton::clicked, model, &PlaylistDialogModel::deselectAll);
    // The mouse path for ticking: the whole row counts, wherever in it the click lands.
    connect(m_entries, &QListView::clicked, model, [model](const QModelIndex &index) { model->toggle(index.row()); });
    connect(model, &PlaylistDialogModel::selectionChanged, this, &PlaylistDialog::refresh);
    connect(model, &PlaylistDialogModel::listShownChanged, this, &PlaylistDialog::refresh);
    // The signals report only changes, so the starting state has to be read once by hand.
    refresh();
}

// Shows exactly one of the two blocks and rereads the texts that depend on the ticks. It is safe
// to repeat, as it only copies state from the model.
void PlaylistDialog::refresh()
{
    m_choice->setVisible(!m_model->isListShown());
    m_listBlock->setVisible(m_model->isListShown());
    m_count->setText(m_model->countText());
    m_confirm->setText(m_model->confirmText());
    m_confirm->setEnabled(m_model->canConfirm());
}

void PlaylistDialog::dismiss()
{
    // The flag goes up before done(), so that a close arriving from here on is let through and not
    // reported as a second answer. The result is Accepted after a cancel too, so it must not be
    // read as the user's choice.
    m_dismissed = true;
    done(QDialog::Accepted);
}

void PlaylistDialog::reject()
{
    // Escape, or the window's close button: the same as "cancel"; the window then dismisses.
    if (!m_dismissed)
        m_model->cancel();
}

void PlaylistDialog::showEvent(QShowEvent *event)
{
    // On a short screen the entries give up rows, so that the buttons below them stay in reach.
    ScreenFit::fitSheet(this, m_entries, 100);
    QDialog::showEvent(event);
}

void PlaylistDialog::closeEvent(QCloseEvent *event)
{
    if (!m_dismissed) {
        // The event is refused before the model is told, because a listener may call dismiss()
        // from within cancel(). Nothing is touched after that call.
        event->ignore();
        m_model->cancel();
        return;
    }
    QDialog::closeEvent(event);
}
