/*
 * Shows the quality sentence or the image note, and opens the information popover beside it. A
 * pill's choice goes to the presenter, whose qualityChanged signal comes back to refresh(), which
 * rewrites the widgets from the stored selection; changes in the address entry lead there too. The
 * popover follows the presenter's flag in both directions: the info button flips the flag,
 * showInfo() opens or closes the popover to match, and a popover that goes away turns the flag
 * off.
 */
#include "ui/main/QualitySentence.h"

#include "ui/main/DownloadPill.h"
#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/QualitySentencePresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// The information popover: the two choices of the current format, each a title and a text.
QFrame *buildPopover(const QualitySelection &quality, QWidget *anchor)
{
    // A Qt popup closes by itself on a click outside it. Together with WA_DeleteOnClose, every way
    // of closing ends in the destroyed signal that showInfo() listens for.
    auto *popover = new QFrame(anchor, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    // With the width fixed, the wrapped texts determine the height. The margins leave them at most
    // 260 - 14 - 14 = 232 pixels.
    popover->setFixedWidth(260);
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    bool first = true;
    for (const QualitySelection::InfoBlock &block : quality.infoBlocks()) {
        // The line goes before every block but the first, so two blocks get one divider between
        // them.
        if (!first) {
            auto *divider = new QFrame(popover);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Sunken);
            column->addWidget(divider);
        }
        first = false;
        // Made without a parent; addLayout() below hands it to the column, which then owns it.
        auto *blockColumn = new QVBoxLayout;
        blockColumn->setSpacing(4);
        blockColumn->addWidget(MainStyle::label(block.title, 12, Tone::Primary, QFont::DemiBold, popover));
        QLabel *text = MainStyle::label(block.text, 11, Tone::Secondary, QFont::Normal, popover);
        text->setWordWrap(true);
        blockColumn->addWidget(text);
        column->addLayout(blockColumn);
    }
    return popover;
}

} // namespace

QualitySentence::QualitySentence(QualitySentencePresenter *model, AddressEntryPresenter *entry, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_entry(entry)
    , m_forms(new QStackedWidget(this))
    , m_sentence(new QWidget(m_forms))
    , m_imageNote(new QWidget(m_forms))
    , m_formatPill(new DownloadPill(m_sentence))
    , m_secondPill(new DownloadPill(m_sentence))
    , m_connective(MainStyle::label({}, 13, Tone::Secondary, QFont::Normal, m_sentence))
    , m_hint(MainStyle::label({}, 11, Tone::Secondary, QFont::Normal, m_sentence))
    , m_info(MainStyle::iconButton(m_sentence))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_forms);

    auto *sentenceColumn = new QVBoxLayout(m_sentence);
    sentenceColumn->setContentsMargins(0, 0, 0, 0);
    sentenceColumn->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(MainStyle::label(QStringLiteral("get the"), 13, Tone::Secondary, QFont::Normal, m_sentence));
    row->addWidget(m_formatPill);
    row->addWidget(m_connective);
    row->addWidget(m_secondPill);
    row->addWidget(m_info);
    row->addStretch(1);
    sentenceColumn->addLayout(row);
    sentenceColumn->addWidget(m_hint);
    m_formatPill->setObjectName(QStringLiteral("formatPill"));
    m_secondPill->setObjectName(QStringLiteral("secondPill"));
    m_info->setObjectName(QStringLiteral("downloadInfo"));
    m_info->setIcon(Symbols::icon(Symbol::InfoCircle, MainStyle::color(this, Tone::Secondary), 13, this));
    m_info->setIconSize(QSize(13, 13));
    m_info->setAccessibleName(QStringLiteral("quality information"));

    auto *noteRow = new QHBoxLayout(m_imageNote);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(4);
    auto *photo = new QLabel(m_imageNote);
    photo->setPixmap(Symbols::pixmap(Symbol::Photo, MainStyle::color(this, Tone::Secondary), 13, devicePixelRatioF()));
    noteRow->addWidget(photo);
    noteRow->addWidget(MainStyle::label(imageAddressNote, 13, Tone::Secondary, QFont::Normal, m_imageNote));
    noteRow->addStretch(1);

    m_forms->addWidget(m_sentence);
    m_forms->addWidget(m_imageNote);

    // Both pills can share one slot because the entry's text alone tells choose() which setting is
    // meant.
    connect(m_formatPill, &DownloadPill::entryChosen, m_model, &QualitySentencePresenter::chooseQuality);
    connect(m_secondPill, &DownloadPill::entryChosen, m_model, &QualitySentencePresenter::chooseQuality);
    // The button changes only the flag. The popover reacts through the connection below, so other
    // code that sets the flag gets the same result.
    connect(m_info, &QToolButton::clicked, this, [this] { m_model->setShowDownloadInfo(!m_model->showDownloadInfo()); });
    connect(m_model, &QualitySentencePresenter::showDownloadInfoChanged, this, &QualitySentence::showInfo);
    connect(m_model, &QualitySentencePresenter::qualityChanged, this, &QualitySentence::refresh);
    connect(m_entry, &AddressEntryPresenter::urlTextChanged, this, &QualitySentence::refresh);
    connect(m_entry, &AddressEntryPresenter::controlsChanged, this, &QualitySentence::refresh);
    // The labels and pills were made without text, so this first call fills them and picks the
    // page to show.
    refresh();
}

bool QualitySentence::showsImageNote() const
{
    return m_forms->currentWidget() == m_imageNote;
}

void QualitySentence::refresh()
{
    // Only the visible page depends on the address. The sentence is brought up to date below even
    // while the note covers it, so it is right as soon as it returns.
    m_forms->setCurrentWidget(m_entry->isImageAddress() ? m_imageNote : m_sentence);
    const QualitySelection &quality = m_model->quality();
    m_formatPill->setPill(quality.formatPillTitle(), QualitySelection::formatMenu());
    m_secondPill->setPill(quality.secondPillTitle(), quality.secondMenu());
    m_connective->setText(quality.connective());
    m_hint->setText(quality.hint());
    // The choice is locked while the address entry reports an install; the info button stays
    // usable.
    const bool enabled = !m_entry->isInstalling();
    m_formatPill->setEnabled(enabled);
    m_secondPill->setEnabled(enabled);
}

void QualitySentence::showInfo(bool shown)
{
    if (!shown) {
        // m_popover is not cleared here: the destroyed handler below does that once Qt has deleted
        // the widget.
        if (m_popover)
            m_popover->close();
        return;
    }
    // One popover at a time; a second would overwrite the pointer needed to close the first.
    if (m_popover)
        return;
    // The texts are taken from the selection as it is now; refresh() does not update an open
    // popover.
    QFrame *popover = buildPopover(m_model->quality(), m_info);
    m_popover = popover;
    // Closing the popover by any means turns the presenter's flag off.
    connect(popover, &QObject::destroyed, this, [this] {
        // Cleared before the flag is lowered, because that signal leads back into showInfo(false),
        // which must not call close() on a widget being destroyed. If the flag is already off, the
        // presenter sends nothing and the round ends there.
        m_popover = nullptr;
        m_model->setShowDownloadInfo(false);
    });
    // Sized before it is placed, since centring needs the final height.
    popover->adjustSize();
    // The point lies 4 pixels right of the button at half its height. With a button 20 high and a
    // popover 200 high, the popover's top ends up 10 - 100, that is 90 pixels above the button's
    // top.
    const QPoint trailing = m_info->mapToGlobal(QPoint(m_info->width() + 4, m_info->height() / 2));
    popover->move(trailing.x(), trailing.y() - popover->height() / 2);
    popover->show();
}
