/*
 * Lays out the preview under the queue and redraws its parts from what the presenter and the
 * source details currently hold. The presenter's state picks the page and height of the media
 * slot, its pulse colours the reveal button, and the source details drive the other button and its
 * popover. Each change signal leads to one refresh method that reads the state afresh, so the
 * constructor can use the same methods for the first picture. setFile only records what the two
 * buttons act on; the media itself arrives through the presenter.
 */
#include "ui/main/preview/PreviewSection.h"

#include "ui/main/preview/FailurePanel.h"
#include "ui/main/preview/FileNameLine.h"
#include "ui/main/preview/PlayerView.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/preview/RoundedImage.h"
#include "ui/main/preview/SourceDetailsPopover.h"
#include "ui/main/rules/SourceDetails.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/RevealFile.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int maxImageHeight = 140;
// The least the media slot keeps when the window is short of room (the source-info fields open
// over a long queue): the player and the image scale down to it rather than cover the actions.
constexpr int minSlotHeight = 56;

// The media slot asks for its media's full height and gives way down to minSlotHeight.
class MediaSlot : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    // The minimum never exceeds the wanted height, so small pages can still shrink to nothing: 0
    // gives limits of 0 and 0, 30 gives 30 and 30, and 140 gives 56 and 140.
    void setWanted(int height)
    {
        m_wanted = height;
        setMinimumHeight(qMin(height, minSlotHeight));
        setMaximumHeight(height);
        // Both size hints depend on the wanted height, so the layout has to be told to ask for
        // them again.
        updateGeometry();
    }
    // A stack's own hint covers its largest page, which would reserve room for pages that are not
    // showing, so only its width is used.
    QSize sizeHint() const override { return {QStackedWidget::sizeHint().width(), m_wanted}; }
    QSize minimumSizeHint() const override { return {0, qMin(m_wanted, minSlotHeight)}; }

private:
    int m_wanted = 0;
};

// The still image, fitted into the slot's width and at most 140 points tall, corners rounded.
class StillView : public QWidget
{
public:
    StillView(PreviewPresenter *presenter, QWidget *parent)
        : QWidget(parent)
        , m_presenter(presenter)
    {
    }

    // The height the image takes at this width once the 140 limit is applied. A 1920x1080 image
    // gives 112 at width 200, but 140 at width 400, where its full 225 would be too tall. Images
    // smaller than the slot are scaled up by the same rule.
    int heightFor(int width) const
    {
        const QImage image = m_presenter->previewImage();
        if (image.isNull())
            return 0;
        return image.size().scaled(width, maxImageHeight, Qt::KeepAspectRatio).height();
    }

protected:
    // Fits the image to the widget's real rectangle, which may be shorter than heightFor asked for
    // when the layout squeezes the slot, so the image shrinks rather than being cropped.
    void paintEvent(QPaintEvent *) override
    {
        const QImage image = m_presenter->previewImage();
        if (image.isNull())
            return;
        QPainter painter(this);
        RoundedImage::paintFitted(painter, image, rect());
    }

private:
    PreviewPresenter *m_presenter;
};

// The button is made without a parent here; the section's constructor takes it over before adding
// it to the row.
QPushButton *actionButton(const QString &text)
{
    QPushButton *button = MainStyle::plainButton(text, 11, MainStyle::Tone::Secondary);
    button->setIconSize(QSize(12, 12));
    return button;
}

// Text and icon get the same colour together. refreshSource later reads ButtonText back to learn
// whether the button still wears the highlight, so that role must hold exactly the colour passed
// in.
void colorButton(QPushButton *button, const QColor &color, Symbol symbol)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
    button->setIcon(Symbols::icon(symbol, color, 12, button));
}

} // namespace

// The presenter, details and settings are not owned and must outlive the section. Members
// initialise in the header's order, and m_slot has to stay ahead of the pages that take it as
// their parent.
PreviewSection::PreviewSection(PreviewPresenter *presenter, SourceDetails *details, HuePulse *helpPulse, Defaults &settings,
                               QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_details(details)
    , m_name(new FileNameLine(this))
    , m_slot(new MediaSlot(this))
    , m_empty(new QWidget(m_slot))
    , m_image(new StillView(presenter, m_slot))
    , m_failure(new FailurePanel(helpPulse, settings, m_slot))
    , m_reveal(actionButton(QStringLiteral("show in folder")))
    , m_source(actionButton(QStringLiteral("add source details")))
    , m_sourceFade(new QVariantAnimation(this))
    , m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    header->addStretch();
    auto *check = new QLabel(this);
    check->setPixmap(Symbols::pixmap(Symbol::CheckmarkCircleFill, Symbols::green(), 12, devicePixelRatioF()));
    header->addWidget(check);
    header->addWidget(MainStyle::label(QStringLiteral("done! saved as..."), 12, MainStyle::Tone::Primary, QFont::Medium));
    header->addStretch();
    column->addLayout(header);
    column->addWidget(m_name, 0, Qt::AlignHCenter);

    // The player page is missing here on purpose: ensurePlayerView adds it when it is first
    // needed.
    m_slot->addWidget(m_empty);
    m_slot->addWidget(m_image);
    m_slot->addWidget(m_failure);
    column->addWidget(m_slot);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch();
    m_reveal->setParent(this);
    m_source->setParent(this);
    actions->addWidget(m_reveal);
    actions->addWidget(MainStyle::label(QStringLiteral("·"), 11, MainStyle::Tone::Tertiary, QFont::Normal, this));
    actions->addWidget(m_source);
    actions->addStretch();
    column->addLayout(actions);

    // The highlight goes out slowly rather than at once.
    m_sourceFade->setDuration(800);
    m_sourceFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_sourceFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { colorButton(m_source, value.value<QColor>(), Symbol::Tag); });

    // The path is read at the click, so setFile needs no reconnecting; with no file the click does
    // nothing.
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (!m_path.isEmpty())
            RevealFile::show(m_path, this);
    });
    connect(m_source, &QPushButton::clicked, this, &PreviewSection::openPopover);
    connect(presenter, &PreviewPresenter::changed, this, &PreviewSection::refreshSlot);
    connect(presenter->finderPulse(), &HuePulse::changed, this, &PreviewSection::refreshReveal);
    connect(details, &SourceDetails::changed, this, &PreviewSection::refreshSource);
    // The presenter and the details may already hold state that no later signal will announce, so
    // each part is drawn once by hand.
    refreshSlot();
    refreshReveal();
    refreshSource();
}

// Leaves the media slot alone. The popover asks for these three values when "save" is pressed, so
// they must describe the file on show at that moment.
void PreviewSection::setFile(const QString &path, const QString &filename, const QString &videoId)
{
    m_path = path;
    m_filename = filename;
    m_videoId = videoId;
    m_name->setName(filename);
}

void PreviewSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_details->actionRowShown();
}

// A still's height follows from the section's width, so a new width needs a new slot height. The
// same width gives the same height again, which lets the layout settle.
void PreviewSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshSlot();
}

// A height of 0 means there is nothing to show and hides the slot; this also covers an image page
// whose image is null.
void PreviewSection::refreshSlot()
{
    QWidget *page = m_empty;
    int height = 0;
    switch (m_presenter->slot()) {
    case PreviewSlot::Nothing:
        break;
    case PreviewSlot::Image:
        page = m_image;
        // StillView is local to this file, so the header holds it as a plain QWidget; the cast
        // relies on the constructor having put a StillView there.
        height = static_cast<StillView *>(m_image)->heightFor(width());
        break;
    case PreviewSlot::Failed:
        page = m_failure;
        height = m_failure->maximumHeight();
        break;
    case PreviewSlot::Player:
        page = ensurePlayerView();
        height = PlayerView::viewHeight;
        break;
    }
    m_slot->setCurrentWidget(page);
    static_cast<MediaSlot *>(m_slot)->setWanted(height);
    // The column leaves out a hidden widget together with its spacing, so an empty preview has no
    // gap above the actions.
    m_slot->setVisible(height > 0);
    // A new image of the same size causes no resize, so the repaint is asked for here.
    m_image->update();
}

PlayerView *PreviewSection::ensurePlayerView()
{
    // The video widget brings up the media back end and a drawing context, which a start that
    // previews nothing should not wait for; the view is made for the first player instead.
    if (!m_player) {
        m_player = new PlayerView(m_presenter, m_slot);
        m_slot->addWidget(m_player);
    }
    return m_player;
}

void PreviewSection::refreshReveal()
{
    HuePulse *pulse = m_presenter->finderPulse();
    colorButton(m_reveal, pulse->isAnimating() ? pulse->color() : MainStyle::color(nullptr, MainStyle::Tone::Secondary),
                Symbol::Folder);
}

// A highlight shows at once in the accent colour, and its end starts a fade to the secondary one.
// Changes that arrive during a fade fall through all the branches, so they neither restart it nor
// jump to its end.
void PreviewSection::refreshSource()
{
    const bool highlighted = m_details->isHighlighted();
    m_source->setFont(MainStyle::font(11, highlighted ? QFont::DemiBold : QFont::Normal));
    const QColor accent = MainStyle::color(nullptr, MainStyle::Tone::Accent);
    const QColor secondary = MainStyle::color(nullptr, MainStyle::Tone::Secondary);
    if (highlighted) {
        // A fade left running would paint over the accent colour at its next step.
        m_sourceFade->stop();
        colorButton(m_source, accent, Symbol::Tag);
    } else if (m_sourceFade->state() != QAbstractAnimation::Running && m_source->palette().color(QPalette::ButtonText) == accent) {
        // The button still being in the accent colour is the only record that a highlight has just
        // ended.
        m_sourceFade->setStartValue(accent);
        m_sourceFade->setEndValue(secondary);
        m_sourceFade->start();
    } else if (m_sourceFade->state() != QAbstractAnimation::Running) {
        colorButton(m_source, secondary, Symbol::Tag);
    }
    // The open check comes first because popover() builds the popover; that call also sets the
    // m_popover used on the next line.
    if (m_details->isPopoverOpen() && !popover()->isVisible())
        m_popover->showBelow(m_source);
}

SourceDetailsPopover *PreviewSection::popover()
{
    if (!m_popover) {
        m_popover = new SourceDetailsPopover(m_details, [this] {
            // Reads the members when called, not when the popover is built, and turns an empty
            // path into no path.
            return SourceDetails::Target{m_videoId, m_filename,
                                         m_path.isEmpty() ? std::nullopt : std::optional<QString>(m_path)};
        }, m_settings, this);
    }
    return m_popover;
}

void PreviewSection::openPopover()
{
    // Only the state is changed here; refreshSource shows the popover once the details report a
    // change and say it is open.
    m_details->open();
}
