/*
 * A window-modal sheet that demonstrates two caption styles over one still picture. It opens on
 * slide 0 with the boxed caption; the first press of the button calls showMe, which changes the
 * texts and cross-fades to the plain caption, and the next press accepts the dialog. m_slide holds
 * which of the two a press means. Both captions exist from the start, each in a layer with its own
 * opacity effect, and CaptionPicture keeps them at the bottom left whenever it is resized.
 */
#include "ui/report/CaptionMockupSheetView.h"

#include "platform/PlatformResources.h"
#include "ui/widgets/MainStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

using MainStyle::Tone;

namespace {

constexpr int pictureHeight = 260;
constexpr int sideMargin = 24;

QString subtitleOf(int slide)
{
    return slide == 0 ? QStringLiteral("you can even customize the appearance. let's see another example:")
                      : QStringLiteral("a minimal, broadcast-style lower third.");
}

QString buttonOf(int slide)
{
    return slide == 0 ? QStringLiteral("show me") : QStringLiteral("got it →");
}

// Plain text format keeps Qt from reading markup into the caption. The opacity goes into the text
// colour's alpha, which leaves the label free to carry a graphics effect of its own.
QLabel *whiteLabel(const QString &text, const QFont &font, qreal opacity, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QColor colour(Qt::white);
    colour.setAlphaF(float(opacity));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The still, scaled to fill and cropped, at 70 % over an almost black grey; the captions are its
// children, pinned to its bottom-left corner.
class CaptionPicture : public QWidget
{
public:
    CaptionPicture(const QImage &picture, QWidget *parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setFixedHeight(pictureHeight);
    }

    bool hasPicture() const { return !m_picture.isNull(); }

    // A caption and how far above the bottom edge it sits.
    void pin(QWidget *caption, int bottom) { m_pins.append({caption, bottom}); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0.06f, 0.06f, 0.06f));
        // Without a picture the dark grey remains as the background and the captions still show
        // over it.
        if (m_picture.isNull())
            return;
        // Expanding covers the whole area and lets one dimension overflow. In an area of 452 x
        // 260, a 1600 x 900 picture becomes 462 x 260; centring it then cuts five pixels from each
        // side.
        const QSize filled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        QRect target(QPoint(0, 0), filled);
        target.moveCenter(rect().center());
        painter.setClipRect(rect());
        // Set after the grey fill, so that only the picture is translucent and the grey darkens
        // it.
        painter.setOpacity(0.7);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

    void resizeEvent(QResizeEvent *) override
    {
        for (const auto &[caption, bottom] : std::as_const(m_pins)) {
            // No layout manages the pinned captions, so each takes its size hint here first; the
            // position below needs the final height. A caption 50 high, pinned at 20 in the
            // 260-pixel area, lands at y = 260 - 20 - 50 = 190.
            caption->adjustSize();
            caption->move(sideMargin, height() - bottom - caption->height());
        }
    }

private:
    QImage m_picture;
    QList<std::pair<QWidget *, int>> m_pins;
};

// The full lower third: outlet and headline over the handle, in a dark rounded box.
class FullCaption : public QWidget
{
public:
    explicit FullCaption(QWidget *parent)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 8);
        column->setSpacing(2);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(whiteLabel(QStringLiteral("LA Times"), MainStyle::font(12, QFont::Bold), 1.0, this), 0,
                       Qt::AlignVCenter);
        row->addWidget(whiteLabel(QStringLiteral("·  LA Marathon Shocker!"), MainStyle::font(12), 0.9, this), 0,
                       Qt::AlignVCenter);
        column->addLayout(row);
        column->addWidget(whiteLabel(QStringLiteral("youtube.com/@LATimes"), MainStyle::font(10), 0.5, this));
    }

protected:
    // Paints only the box; the labels are child widgets and appear on top of it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.42f));
        painter.drawRoundedRect(rect(), 4, 4);
    }
};

// A caption inside a layer that fades; returns the layer.
QWidget *fadingLayer(QWidget *caption, qreal opacity, QWidget *parent)
{
    auto *layer = new QWidget(parent);
    auto *inner = new QVBoxLayout(layer);
    inner->setContentsMargins(0, 0, 0, 0);
    caption->setParent(layer);
    inner->addWidget(caption);
    auto *fade = new QGraphicsOpacityEffect(layer);
    fade->setOpacity(opacity);
    layer->setGraphicsEffect(fade);
    return layer;
}

} // namespace

QImage CaptionMockupSheetView::marathonDemo()
{
    static std::once_flag resources;
    // The resources have to be initialised before the first read. call_once does this a single
    // time, even if several threads arrive together, and the others wait until it is done. If the
    // image cannot be loaded, the result is a null QImage.
    std::call_once(resources, [] { initPlatformResources(); });
    return QImage(QStringLiteral(":/demo/marathon-demo.jpg"));
}

CaptionMockupSheetView::CaptionMockupSheetView(const QImage &picture, QWidget *parent)
    : QDialog(parent)
    , m_subtitle(MainStyle::label(subtitleOf(0), 11, Tone::Secondary, QFont::Normal, this))
    , m_button(MainStyle::plainButton(buttonOf(0), 12, Tone::Accent, QFont::DemiBold, this))
    , m_picture(new CaptionPicture(picture, this))
    , m_fade(new QParallelAnimationGroup(this))
{
    setObjectName(QStringLiteral("captionMockupSheet"));
    setWindowModality(Qt::WindowModal);
    // With the size fixed, the picture area is always 500 - 2 * 24 = 452 pixels wide.
    setFixedSize(500, 420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(sideMargin, 14, sideMargin, 14);
    header->setSpacing(0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = MainStyle::label(QStringLiteral("Corvantis can detect your source footage, and inject credits "
                                                    "right in your video editing software."),
                                     12, Tone::Primary, QFont::Normal, this);
    // Both texts wrap within the width that the button and the 12-pixel gap leave over.
    title->setWordWrap(true);
    m_subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    header->addSpacing(12);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_button, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(MainStyle::divider(this));

    auto *picturePad = new QHBoxLayout;
    picturePad->setContentsMargins(sideMargin, 16, sideMargin, 0);
    picturePad->addWidget(m_picture);
    column->addLayout(picturePad);

    // m_picture was created as a CaptionPicture in the initialiser list, so the unchecked cast
    // holds; hasPicture() relies on the same.
    auto *area = static_cast<CaptionPicture *>(m_picture);
    m_captions[0] = fadingLayer(new FullCaption(area), 1.0, area);
    QLabel *minimal = whiteLabel(QStringLiteral("Los Angeles Times"), MainStyle::font(14, QFont::Bold), 1.0, area);
    auto *shadow = new QGraphicsDropShadowEffect(minimal);
    shadow->setColor(QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.85f));
    shadow->setBlurRadius(3);
    shadow->setOffset(1, 1);
    minimal->setGraphicsEffect(shadow);
    minimal->setContentsMargins(0, 0, 4, 4); // room for the shadow inside the fading layer
    m_captions[1] = fadingLayer(minimal, 0.0, area);
    // Starts both transparent and hidden; showMe has to show it before the fade can be seen.
    m_captions[1]->hide();
    area->pin(m_captions[0], 20);
    area->pin(m_captions[1], 24);

    column->addSpacing(20);
    QLabel *note = MainStyle::label(QStringLiteral("works with <b>Final Cut Pro</b> and <b>DaVinci Resolve</b>, and "
                                                   "Premiere (soon!). See faq for more."),
                                    12, Tone::Secondary, QFont::Normal, this);
    // The bold tags in the note need rich text, unlike the captions.
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    auto *notePad = new QHBoxLayout;
    notePad->setContentsMargins(sideMargin, 0, sideMargin, 0);
    notePad->addWidget(note);
    column->addLayout(notePad);
    column->addSpacing(24);
    // Takes up the height left over, so the content above stays together at the top.
    column->addStretch();

    // Both animations share one duration and curve, so the two opacities add up to 1 throughout. A
    // quarter of the way through, the curve gives 2 * 0.25 * 0.25 = 0.125: the first caption is at
    // 0.875 and the second at 0.125.
    for (int slide = 0; slide < 2; ++slide) {
        auto *fade = new QPropertyAnimation(m_captions[slide]->graphicsEffect(), "opacity", m_fade);
        fade->setDuration(fadeMs);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        fade->setStartValue(slide == 0 ? 1.0 : 0.0);
        fade->setEndValue(slide == 0 ? 0.0 : 1.0);
        m_fade->addAnimation(fade);
    }
    // The full caption leaves the picture once it has faded out.
    connect(m_fade, &QAbstractAnimation::finished, m_captions[0], &QWidget::hide);

    // The slide is read at the time of the press. showMe sets it before the fade starts, so a
    // second press during the fade already closes the sheet.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_slide == 0)
            showMe();
        else
            accept();
    });
}

void CaptionMockupSheetView::showMe()
{
    m_slide = 1;
    m_subtitle->setText(subtitleOf(1));
    m_button->setText(buttonOf(1));
    // Its opacity is still 0 here, so showing the layer ahead of the fade causes no flash.
    m_captions[1]->show();
    m_fade->start();
}

QString CaptionMockupSheetView::subtitle() const
{
    return m_subtitle->text();
}

bool CaptionMockupSheetView::hasPicture() const
{
    return static_cast<CaptionPicture *>(m_picture)->hasPicture();
}

qreal CaptionMockupSheetView::captionOpacity(int slide) const
{
    // Slide 0 means the boxed caption, any other number the plain one.
    const QWidget *layer = m_captions[slide == 0 ? 0 : 1];
    // isHidden() looks at the layer's own state and not its parents', so the answer is also right
    // while the sheet is not on screen. A hidden layer counts as 0 whatever its effect holds.
    if (layer->isHidden())
        return 0.0;
    // fadingLayer gave each layer a QGraphicsOpacityEffect, which the cast relies on; during the
    // fade this returns the current in-between value.
    return static_cast<QGraphicsOpacityEffect *>(layer->graphicsEffect())->opacity();
}
