/*
 * Builds the General tab once and from then on only repaints it from its presenter. The
 * constructor lays out the tour card, the completion banner and three sections of controls, and
 * connects each control straight to a presenter action. The presenter answers with changed(),
 * which runs refresh(), and that sets each changing widget from the getters. Two effects run
 * beside this loop: the banner's fade, started in showBanner(), and the tint of "try it now!",
 * which follows the install button's pulse.
 */
#include "ui/settings/GeneralSettingsView.h"

#include "ui/settings/GeneralPanePresenter.h"
#include "ui/settings/PaneParts.h"
#include "ui/settings/PulsingButton.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/RevealFile.h"
#include "ui/widgets/TourBannerFrame.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// Milliseconds for the banner's fade-out; it appears without a fade.
constexpr int kFadeMs = 350;

// The tour's colour: the accent at 0.88 opacity behind white text, across the full width.
class AccentStrip final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is looked up at each paint, so a changed accent shows at the next repaint. At
        // 0.88 opacity, 12 % of what lies beneath still comes through.
        QPainter painter(this);
        QColor fill = MainStyle::color(this, Tone::Accent);
        fill.setAlphaF(0.88f);
        painter.fillRect(rect(), fill);
    }
};

QLabel *whiteLabel(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text by default, so that characters such as "*" or "<" show as typed; a caller wanting
    // markup sets the format afterwards, as the tour text does.
    label->setTextFormat(Qt::PlainText);
    label->setFont(MainStyle::font(pixelSize, weight));
    TourBannerFrame::paintWhite(label);
    return label;
}

QPushButton *cardButton(const QString &text, int pixelSize, QFont::Weight weight, qreal opacity, const char *name,
                        QWidget *parent)
{
    QPushButton *button = MainStyle::plainButton(text, pixelSize, Tone::Primary, weight, parent);
    TourBannerFrame::paintWhite(button, opacity);
    button->setObjectName(QLatin1String(name));
    // Fixed both ways, so the button keeps the size of its text when the card's column is wider
    // than it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QLabel *secondaryLine(const QString &text, QWidget *parent)
{
    return MainStyle::wrappedLabel(text, 11, Tone::Secondary, QFont::Normal, parent);
}

} // namespace

GeneralSettingsView::GeneralSettingsView(GeneralPanePresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    // As a child of the view, the presenter is deleted with it, so the caller must not delete or
    // share it afterwards. Qt also requires both to live in the same thread.
    m_presenter->setParent(this);
    auto *stack = new QVBoxLayout(this);
    // No margins here, so that the card and the banner reach the window's edges; the form below
    // brings its own 12 pixels.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The tour's last card.
    {
        m_card = new AccentStrip(this);
        m_card->setObjectName(QStringLiteral("tourCard"));
        auto *row = new QHBoxLayout(m_card);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        QLabel *text = whiteLabel(QStringLiteral("last thing. **this is the settings page.** one handy tool: the browser "
                                                 "bookmarklet. click install and you can grab anything from your "
                                                 "browser with one click."),
                                  12, QFont::Normal, m_card);
        text->setObjectName(QStringLiteral("tourText"));
        // Replaces the plain format set by whiteLabel(); without it the asterisks around the
        // second sentence would show instead of bold type.
        text->setTextFormat(Qt::MarkdownText);
        text->setWordWrap(true);
        texts->addWidget(text);
        m_tryItNow = whiteLabel(QStringLiteral("try it now!"), 12, QFont::Bold, m_card);
        m_tryItNow->setObjectName(QStringLiteral("tryItNow"));
        texts->addWidget(m_tryItNow);
        // The stretch of 1 hands the texts all the width that the buttons don't need, which is the
        // width the wrapped text flows in.
        row->addLayout(texts, 1);
        row->addSpacing(8);
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(4);
        QPushButton *installed =
            cardButton(QStringLiteral("i've installed it!"), 12, QFont::DemiBold, 1.0, "tourInstalled", m_card);
        QPushButton *later = cardButton(QStringLiteral("i'll do it later"), 11, QFont::Normal, 0.7, "tourLater", m_card);
        buttons->addWidget(installed, 0, Qt::AlignRight);
        buttons->addWidget(later, 0, Qt::AlignRight);
        buttons->addStretch(1);
        row->addLayout(buttons);
        stack->addWidget(m_card);
        // Both answers end the tour in the same way; the presenter isn't told which button was
        // pressed.
        connect(installed, &QPushButton::clicked, m_presenter, &GeneralPanePresenter::finishTour);
        connect(later, &QPushButton::clicked, m_presenter, &GeneralPanePresenter::finishTour);
    }

    // The banner that ends the tour, with its divider.
    {
        m_banner = new QWidget(this);
        m_banner->setObjectName(QStringLiteral("completionBanner"));
        auto *column = new QVBoxLayout(m_banner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *strip = new AccentStrip(m_banner);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(16, 10, 16, 10);
        QLabel *done = whiteLabel(QStringLiteral("and that concludes the tour. have fun!"), 12, QFont::Medium, strip);
        done->setAlignment(Qt::AlignCenter);
        row->addWidget(done);
        column->addWidget(strip);
        column->addWidget(MainStyle::divider(m_banner));
        // The banner owns the effect. showBanner() fetches it back with a static_cast, so an
        // effect of another type here would need a change there too.
        m_banner->setGraphicsEffect(new QGraphicsOpacityEffect(m_banner));
        // Hidden to agree with m_bannerOn, which starts false. The first refresh() with no banner
        // due then returns early from showBanner() and starts no fade.
        m_banner->hide();
        stack->addWidget(m_banner);
    }

    auto *form = new QVBoxLayout;
    form->setContentsMargins(12, 12, 12, 12);
    form->setSpacing(8);
    stack->addLayout(form, 1);

    // Section 1: the bookmarklet.
    {
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        m_install = new PulsingButton(QStringLiteral("install bookmarklet..."), box);
        m_install->setObjectName(QStringLiteral("installBookmarklet"));
        column->addLayout(PaneParts::titledRow(
            QStringLiteral("browser bookmarklet"),
            QStringLiteral("one click in any browser sends the current page URL to Corvantis"), m_install, box));
        column->addWidget(
            secondaryLine(QStringLiteral("opens a setup page in your browser. drag the button to your bookmarks bar."), box));
        form->addWidget(box);
        connect(m_install, &QPushButton::clicked, m_presenter, &GeneralPanePresenter::installBookmarklet);
        // The presenter has no widget to hang a message on, so it only reports the address, and
        // the view shows it with itself as the parent.
        connect(m_presenter, &GeneralPanePresenter::bookmarkletNotOpened, this, [this](const QString &address) {
            RevealFile::sayNotOpened(QStringLiteral("no browser"),
                                     QStringLiteral("couldn't find a browser to open the bookmarklet page. open this "
                                                    "address in your browser:\n")
                                         + address,
                                     this);
        });
        // The button owns the animation and announces each step of it, so the label on the tour
        // card pulses in time with the button without a timer of its own.
        connect(m_install, &PulsingButton::emphasisChanged, this, &GeneralSettingsView::paintTryItNow);
    }

    // Section 2: application updates.
    {
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        QPushButton *check = PaneParts::bordered(QStringLiteral("check now"), "checkNow", box);
        column->addLayout(PaneParts::titledRow(
            QStringLiteral("app updates"),
            QStringLiteral("checks for new Corvantis app versions — separate from core (see below)"), check, box));
        m_autoCheck = new QCheckBox(QStringLiteral("check automatically"), box);
        m_autoCheck->setObjectName(QStringLiteral("checkAutomatically"));
        m_autoCheck->setFont(MainStyle::font(13));
        column->addWidget(m_autoCheck);
        // Created empty; refresh() fills it and keeps it hidden while the updater has nothing to
        // say.
        m_updateStatus = secondaryLine(QString(), box);
        m_updateStatus->setObjectName(QStringLiteral("updateStatus"));
        column->addWidget(m_updateStatus);
        form->addWidget(box);
        connect(check, &QPushButton::clicked, m_presenter, &GeneralPanePresenter::checkForUpdates);
        // Uses clicked, which only the user's action sends. toggled would also fire when refresh()
        // calls setChecked(), and would write the value just read straight back to the presenter.
        connect(m_autoCheck, &QCheckBox::clicked, m_presenter, &GeneralPanePresenter::setAutomaticallyChecksForUpdates);
    }

    // Section 3: notifications.
    {
        form->addWidget(PaneParts::sectionHeader(QStringLiteral("notifications"), this));
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        column->setSpacing(2);
        m_showTitle = new QCheckBox(QStringLiteral("show clip title in notifications"), box);
        m_showTitle->setObjectName(QStringLiteral("showClipTitle"));
        m_showTitle->setFont(MainStyle::font(13));
        column->addWidget(m_showTitle);
        QLabel *explanation =
            secondaryLine(QStringLiteral("when the app is in the background, completed downloads send a system "
                                         "notification. this controls whether the clip title is included."),
                          box);
        explanation->setContentsMargins(22, 0, 0, 0);
        column->addWidget(explanation);
        form->addWidget(box);
        // Connected to clicked for the same reason as the automatic check: refresh() must be able
        // to set the box without causing a write.
        connect(m_showTitle, &QCheckBox::clicked, m_presenter, &GeneralPanePresenter::setNotificationShowTitle);
    }
    // Takes up the spare height, so the sections stay together at the top.
    form->addStretch(1);

    connect(m_presenter, &GeneralPanePresenter::changed, this, &GeneralSettingsView::refresh);
    // The connection covers later changes only, so the first state is fetched by hand. This must
    // stay at the end, because refresh() uses widgets created in all the blocks above.
    refresh();
}

// Sets everything from the presenter without asking what changed, so it can run any number of
// times. It must not call presenter actions, since those emit changed() and would lead back here.
void GeneralSettingsView::refresh()
{
    m_card->setVisible(m_presenter->tourCardShown());
    showBanner(m_presenter->showCompletionBanner());
    m_install->setText(m_presenter->bookmarkletOpened() ? QStringLiteral("opened!") : QStringLiteral("install bookmarklet..."));
    m_install->setPulsing(m_presenter->bookmarkletPulseOn());
    // Also takes back a click that had no effect. Without an updater the click ticks the box, the
    // presenter emits changed(), and this line unticks it again.
    m_autoCheck->setChecked(m_presenter->automaticallyChecksForUpdates());
    m_updateStatus->setText(m_presenter->updateStatus());
    // An empty line is hidden rather than left blank, so it takes no room in the section.
    m_updateStatus->setVisible(!m_presenter->updateStatus().isEmpty());
    m_showTitle->setChecked(m_presenter->notificationShowTitle());
}

void GeneralSettingsView::paintTryItNow(qreal emphasis)
{
    // Works on a copy of the label's palette and changes only the text colour. The emphasis sets
    // the mix of white and the button's accent.
    QPalette palette = m_tryItNow->palette();
    palette.setColor(QPalette::WindowText, PulsingButton::blend(QColor(Qt::white), m_install->accent(), emphasis));
    m_tryItNow->setPalette(palette);
}

void GeneralSettingsView::showBanner(bool on)
{
    // refresh() comes here at every change, whatever its cause. Only a real switch may go on, or
    // an unrelated change during the fade would start a second one.
    if (on == m_bannerOn)
        return;
    m_bannerOn = on;
    auto *opacity = static_cast<QGraphicsOpacityEffect *>(m_banner->graphicsEffect());
    if (on) {
        // A finished fade leaves the effect at 0, so full opacity has to be set again before the
        // banner is shown another time.
        opacity->setOpacity(1.0);
        m_banner->show();
        return;
    }
    // Fades out, then gives its room back.
    auto *fade = new QPropertyAnimation(opacity, "opacity", m_banner);
    // With no start value set, the animation begins at the opacity in force when it starts, which
    // is 1.0 for a banner shown in full.
    fade->setDuration(kFadeMs);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, m_banner, [this] {
        if (!m_presenter->showCompletionBanner())
            m_banner->hide();
    });
    // The animation frees itself once it stops; its parent, the banner, frees it if the window
    // closes halfway.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
