/*
 * Shows the progress of the first tool install, one stacked page per presenter screen. The
 * constructor builds the pages up front, shows the presenter's current screen and then follows its
 * screenChanged signal. Showing the sheet queues the presenter's start(), and button clicks go
 * back to the presenter or quit the application. Text and controls are fixed per page except for
 * the failure message, which is fetched each time that page comes up.
 */
#include "ui/main/SetupSheet.h"

#include "core/tools/ToolInstallFlow.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// Shown on the three pages that precede an outcome: Idle, Ytdlp and FFmpeg.
const QString kNote = QStringLiteral("before we get started, we'll need to set up two core components.");

// Both the sheet and its wrapped labels use this width, so the heights worked out by fitHeight()
// hold for the sheet as shown.
constexpr int kSheetWidth = 420;

// A centred paragraph across the sheet with 28 pixels at either side. The pages stand in a
// stack, which does not ask a label for its height at a width, so the label is told its height.
void fitHeight(QLabel *l)
{
    // The height is fixed for the present text, so this must be called again after the text
    // changes, or a longer one would be cut off.
    l->setFixedHeight(l->heightForWidth(kSheetWidth));
}

QLabel *wrapped(QLabel *l)
{
    // Wrapping and margins affect the height, so they are set before fitHeight() measures. The
    // text itself wraps within 420 - 28 - 28 = 364 pixels.
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter);
    l->setContentsMargins(28, 0, 28, 0);
    l->setFixedWidth(kSheetWidth);
    fitHeight(l);
    return l;
}

QLabel *symbolLabel(Symbol symbol, const QColor &color, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // The pixel ratio is taken from the parent, so the pixmap is drawn at the resolution of the
    // screen the parent is on.
    l->setPixmap(Symbols::pixmap(symbol, color, size, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

QVBoxLayout *centredColumn(QWidget *page, int spacing)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return column;
}

// Takes plain widgets rather than labels, because the FFmpeg page passes a small row of a check
// mark and text as one of its lines.
QWidget *spinnerWithLines(const QList<QWidget *> &lines, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = centredColumn(box, 8);
    column->addWidget(new BusySpinner(26, box), 0, Qt::AlignHCenter);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(4);
    for (QWidget *line : lines)
        inner->addWidget(line, 0, Qt::AlignHCenter);
    // The inner layout gets its parent here, and with that Qt moves the lines from the page they
    // were created on into the box, which then owns them.
    column->addLayout(inner);
    return box;
}

} // namespace

// The flow is dereferenced in the initialiser list, so it must not be null. The presenter is a
// child of the sheet and is deleted with it.
SetupSheet::SetupSheet(ToolInstallFlow *tools, QWidget *parent)
    : QDialog(parent)
    , m_presenter(new SetupSheetPresenter(tools->locator(), tools, this))
    , m_pages(new QStackedWidget(this))
{
    setWindowTitle(QStringLiteral("welcome to Corvantis!"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(kSheetWidth, 320);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 0);
    column->setSpacing(20);
    column->addWidget(MainStyle::label(QStringLiteral("welcome to Corvantis!"), 20, Tone::Primary, QFont::Bold, this),
                      0, Qt::AlignHCenter);
    column->addWidget(m_pages);
    column->addStretch(1);

    // A screen left out of this list would have no page, and showScreen() would look up a null
    // widget for it. The presenter must exist by now, since buildPage() connects buttons to it.
    for (const SetupScreen screen : {SetupScreen::Idle, SetupScreen::Ytdlp, SetupScreen::FFmpeg, SetupScreen::Done,
                                     SetupScreen::Offline, SetupScreen::Failed}) {
        QWidget *page = buildPage(screen);
        m_pageOf.insert(screen, page);
        m_pages->addWidget(page);
    }
    // The presenter settled its first screen in its own constructor, before this connection could
    // exist, so that screen has to be shown by hand.
    showScreen(m_presenter->screen());
    connect(m_presenter, &SetupSheetPresenter::screenChanged, this, &SetupSheet::showScreen);
    connect(m_presenter, &SetupSheetPresenter::closeRequested, this, &QDialog::accept);
}

SetupScreen SetupSheet::shownScreen() const
{
    // A lookup from page back to screen; it has one answer because each screen got a page of its
    // own.
    return m_pageOf.key(m_pages->currentWidget());
}

void SetupSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The install starts once the sheet is on screen, never inside the show itself.
    QTimer::singleShot(0, m_presenter, &SetupSheetPresenter::start);
}

// QDialog sends Escape here, so an empty body leaves the sheet up. The finished page closes
// through accept() instead.
void SetupSheet::reject()
{
}

void SetupSheet::closeEvent(QCloseEvent *event)
{
    // Spontaneous events come from the window system, such as a click on the close button; a
    // close() called in the program is not spontaneous and goes on below.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // QDialog's own handler would ask reject(), which refuses.
    QWidget::closeEvent(event);
}

void SetupSheet::showScreen(SetupScreen screen)
{
    // The text is set and measured before the page is switched, so the failure page does not come
    // up with an old message. The pointer is null until buildPage() has made that page.
    if (screen == SetupScreen::Failed && m_failureText) {
        m_failureText->setText(m_presenter->failureMessage());
        fitHeight(m_failureText);
    }
    m_pages->setCurrentWidget(m_pageOf.value(screen));
}

QWidget *SetupSheet::buildPage(SetupScreen screen)
{
    auto *page = new QWidget(m_pages);
    // Each call makes a new label, because a widget can stand on only one page.
    const auto note = [page] { return wrapped(MainStyle::label(kNote, 13, Tone::Secondary, QFont::Normal, page)); };
    const auto line = [page](const QString &text) {
        return MainStyle::label(text, 12, Tone::Secondary, QFont::Normal, page);
    };
    switch (screen) {
    case SetupScreen::Idle: {
        auto *column = centredColumn(page, 20);
        column->addWidget(note());
        column->addSpacing(4);
        column->addWidget(new BusySpinner(26, page), 0, Qt::AlignHCenter);
        break;
    }
    case SetupScreen::Ytdlp: {
        auto *column = centredColumn(page, 20);
        column->addWidget(note());
        column->addWidget(spinnerWithLines({line(QStringLiteral("grabbing our downloader..."))}, page));
        break;
    }
    case SetupScreen::FFmpeg: {
        auto *column = centredColumn(page, 20);
        column->addWidget(note());
        auto *gotIt = new QWidget(page);
        auto *row = new QHBoxLayout(gotIt);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(symbolLabel(Symbol::CheckmarkCircleFill, Symbols::green(), 11, page));
        row->addWidget(line(QStringLiteral("got it.")));
        // Reaching this page means the first component is done, so its line sits above the one
        // still being fetched.
        column->addWidget(spinnerWithLines({gotIt, line(QStringLiteral("next, grabbing our media processor..."))}, page));
        break;
    }
    case SetupScreen::Done: {
        auto *column = centredColumn(page, 10);
        column->addSpacing(4);
        column->addWidget(symbolLabel(Symbol::CheckmarkCircleFill, Symbols::green(), 28, page));
        column->addWidget(MainStyle::label(QStringLiteral("you're all set."), 13, Tone::Primary, QFont::Medium, page),
                          0, Qt::AlignHCenter);
        column->addSpacing(2);
        auto *start = MainStyle::prominentButton(QStringLiteral("get started"), page);
        start->setObjectName(QStringLiteral("getStarted"));
        connect(start, &QPushButton::clicked, m_presenter, &SetupSheetPresenter::getStarted);
        column->addWidget(start, 0, Qt::AlignHCenter);
        column->addSpacing(28);
        break;
    }
    case SetupScreen::Offline: {
        auto *column = centredColumn(page, 20);
        column->addSpacing(4);
        column->addWidget(symbolLabel(Symbol::WifiSlash, MainStyle::color(page, Tone::Secondary), 28, page));
        column->addWidget(MainStyle::label(QStringLiteral("looks like you're offline."), 13, Tone::Primary,
                                           QFont::Medium, page),
                          0, Qt::AlignHCenter);
        column->addWidget(wrapped(line(QStringLiteral(
            "Corvantis needs an internet connection the first time it runs, to grab two small components. "
            "connect and relaunch."))));
        auto *quit = new QPushButton(QStringLiteral("quit"), page);
        quit->setObjectName(QStringLiteral("quit"));
        quit->setFont(MainStyle::font(12));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // quit the application.
        quit->setAutoDefault(false);
        // Queued, so the application quits from the event loop after the click has been fully
        // handled.
        connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        column->addWidget(quit, 0, Qt::AlignHCenter);
        break;
    }
    case SetupScreen::Failed: {
        auto *column = centredColumn(page, 12);
        column->addWidget(symbolLabel(Symbol::ExclamationTriangleFill, Symbols::orange(), 24, page));
        column->addWidget(MainStyle::label(QStringLiteral("setup didn't finish."), 13, Tone::Primary, QFont::Medium,
                                           page),
                          0, Qt::AlignHCenter);
        // Empty for now; showScreen() fills it in and fits its height again when a failure is
        // shown.
        m_failureText = wrapped(line({}));
        m_failureText->setObjectName(QStringLiteral("failureText"));
        m_failureText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_failureText);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addStretch(1);
        auto *again = MainStyle::prominentButton(QStringLiteral("try again"), page);
        again->setObjectName(QStringLiteral("tryAgain"));
        connect(again, &QPushButton::clicked, m_presenter, &SetupSheetPresenter::tryAgain);
        auto *quit = new QPushButton(QStringLiteral("quit"), page);
        quit->setObjectName(QStringLiteral("quit"));
        quit->setAutoDefault(false);
        connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        buttons->addWidget(again);
        buttons->addWidget(quit);
        buttons->addStretch(1);
        column->addLayout(buttons);
        break;
    }
    }
    return page;
}
