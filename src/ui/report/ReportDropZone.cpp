/*
 * Builds the page an analysis is started from and keeps it in step with the presenter. Drags,
 * drops, the file button, the help link and cancel all go to the presenter, and four of its
 * signals lead back to refresh(), which reads the drag flag, the error and the run's progress
 * again. The dashed border is drawn in paintEvent() from the same drag flag, so refresh() ends by
 * asking for a repaint. The widget keeps no copy of the analysis state.
 */
#include "ui/report/ReportDropZone.h"

#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using MainStyle::Tone;

// The error and running labels are made without a parent and get this widget as theirs when the
// column takes them. That has to come before refresh() sets their visibility, since a label shown
// without a parent opens as a window of its own.
ReportDropZone::ReportDropZone(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_icon(new QLabel(this))
    , m_error(MainStyle::label(QString(), 11, Tone::Orange))
    , m_running(MainStyle::label(QString(), 11, Tone::Secondary))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("cancel"), this))
    , m_guide(new QWidget(this))
{
    // Without this Qt sends the widget no drag or drop events, and the handlers below would not
    // run.
    setAcceptDrops(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    // This stretch and the one after the guide share the spare height, which keeps the contents
    // centred vertically, also when the guide is hidden during a run.
    column->addStretch();
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);

    auto *title = MainStyle::label(QStringLiteral("find out which sources made it into your edit"), 16, Tone::Primary,
                                   QFont::Medium, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *description = MainStyle::label(
        QStringLiteral("drop a timeline export and Corvantis will scan it,\n"
                       "match every clip it recognizes against your download history,\n"
                       "and generate a source report with credits and timecodes."),
        12, Tone::Secondary, QFont::Normal, this);
    description->setAlignment(Qt::AlignCenter);
    column->addWidget(description);

    auto *choose = new QPushButton(QStringLiteral("choose file..."), this);
    choose->setObjectName(QStringLiteral("chooseFile"));
    column->addSpacing(4);
    column->addWidget(choose, 0, Qt::AlignHCenter);
    // While a run reads the timeline and looks at its files: what it reads, how far it is, and a
    // way to stop it.
    m_running->setAlignment(Qt::AlignCenter);
    m_running->setObjectName(QStringLiteral("analysisRunning"));
    // The label shows a file name. With the default format detection, a name that looks like
    // markup could be rendered as rich text instead of being shown as it is.
    m_running->setTextFormat(Qt::PlainText);
    column->addWidget(m_running);
    m_progress->setObjectName(QStringLiteral("analysisProgress"));
    m_progress->setFixedWidth(260);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_cancel->setObjectName(QStringLiteral("cancelAnalysis"));
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("readError"));
    column->addWidget(m_error);
    // How to export a timeline, below what acts: at the window's least size the button and a
    // run's progress and cancel stay in view, and while a run goes the guide steps aside.
    auto *guide = new QVBoxLayout(m_guide);
    guide->setContentsMargins(0, 8, 0, 0);
    guide->setSpacing(0);
    auto *rule = MainStyle::divider(m_guide);
    rule->setFixedWidth(200);
    guide->addWidget(rule, 0, Qt::AlignHCenter);
    guide->addSpacing(4);

    auto *instructions = new QVBoxLayout;
    instructions->setSpacing(2);
    instructions->addWidget(MainStyle::label(QStringLiteral("how to export your timeline:"), 11, Tone::Secondary,
                                             QFont::Medium, m_guide),
                            0, Qt::AlignHCenter);
    for (const char *line : {"DaVinci Resolve: File > Export > Timeline > FCP XML",
                             "Premiere Pro: File > Export > Final Cut Pro XML", "Final Cut Pro: File > Export XML",
                             "Descript: Actions > Export > Premiere Pro (.xml)", "Reaper: File > Save Project As (.rpp)",
                             "Adobe Audition: File > Export > FCP XML Interchange",
                             "Riverside: Export timeline as XML", "Pro Tools: File > Export > Session Info as Text"})
        instructions->addWidget(MainStyle::label(QString::fromUtf8(line), 10, Tone::Secondary, QFont::Normal, m_guide), 0,
                                Qt::AlignHCenter);
    auto *unsupported = new QHBoxLayout;
    unsupported->setSpacing(0);
    unsupported->addStretch();
    unsupported->addWidget(MainStyle::label(QStringLiteral("*Logic Pro and Hindenburg are unsupported — "), 10,
                                            Tone::Tertiary, QFont::Normal, m_guide));
    auto *faq = MainStyle::plainButton(QStringLiteral("see help/faq"), 10, Tone::Primary, QFont::Bold, m_guide);
    faq->setObjectName(QStringLiteral("helpLink"));
    // Both text roles get the half-transparent colour, so the link looks faded whichever of the
    // two the button is drawn with.
    QPalette faded = faq->palette();
    QColor half = faded.color(QPalette::ButtonText);
    half.setAlphaF(0.5);
    faded.setColor(QPalette::ButtonText, half);
    faded.setColor(QPalette::WindowText, half);
    faq->setPalette(faded);
    unsupported->addWidget(faq);
    unsupported->addStretch();
    instructions->addLayout(unsupported);
    guide->addLayout(instructions);
    column->addWidget(m_guide);
    column->addStretch();

    connect(choose, &QPushButton::clicked, presenter, &ProjectAnalysisPresenter::pickFile);
    connect(faq, &QPushButton::clicked, presenter, &ProjectAnalysisPresenter::showHelp);
    connect(presenter, &ProjectAnalysisPresenter::dragOverChanged, this, &ReportDropZone::refresh);
    connect(presenter, &ProjectAnalysisPresenter::resultChanged, this, &ReportDropZone::refresh);
    connect(presenter, &ProjectAnalysisPresenter::analyzingChanged, this, &ReportDropZone::refresh);
    connect(presenter, &ProjectAnalysisPresenter::progressChanged, this, &ReportDropZone::refresh);
    connect(m_cancel, &QPushButton::clicked, presenter, &ProjectAnalysisPresenter::cancelAnalysis);
    // No signal has reached the page yet, so this first call hides the progress widgets, and the
    // error label if there is no error; they would otherwise appear together with the page.
    refresh();
}

// Reads everything again whichever signal brought it here, so a new piece of presenter state needs
// a line here and a connection in the constructor.
void ReportDropZone::refresh()
{
    const Tone tone = m_presenter->isDragOver() ? Tone::Accent : Tone::Secondary;
    // The icon is a finished pixmap, so a change of tone means drawing it again. The device pixel
    // ratio is passed along so that it can be drawn for a scaled screen.
    m_icon->setPixmap(Symbols::pixmap(Symbol::DocBadgeGearshape, MainStyle::color(this, tone), 48, devicePixelRatioF()));
    m_error->setText(m_presenter->readError());
    m_error->setVisible(!m_presenter->readError().isEmpty());
    const bool running = m_presenter->isAnalyzing();
    m_running->setVisible(running);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    m_guide->setVisible(!running);
    if (running) {
        const QString name = QFileInfo(m_presenter->runningFile()).fileName();
        const qsizetype total = m_presenter->progressTotal();
        // For cut.xml with 12 of 40 files done this reads "analyzing cut.xml: 12 of 40 files";
        // while the total is still 0 it reads "reading cut.xml...".
        m_running->setText(total > 0 ? QStringLiteral("analyzing %1: %2 of %3 files")
                                           .arg(name)
                                           .arg(m_presenter->progressDone())
                                           .arg(total)
                                     : QStringLiteral("reading %1...").arg(name));
        // Busy until the number of files is known.
        m_progress->setRange(0, int(std::min<qsizetype>(total, INT_MAX)));
        // QProgressBar counts in int and the total is a qsizetype, so both numbers are capped at
        // INT_MAX before the cast, which could otherwise turn a larger one negative.
        m_progress->setValue(int(std::min<qsizetype>(m_presenter->progressDone(), INT_MAX)));
    }
    update();
}

void ReportDropZone::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = MainStyle::color(this, m_presenter->isDragOver() ? Tone::Accent : Tone::Secondary);
    // At rest the border is drawn at 30 percent opacity; during a drag the accent colour is used
    // at its full strength.
    if (!m_presenter->isDragOver())
        color.setAlphaF(0.3);
    QPen pen(color, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({4, 4}); // in pen widths: 8 on, 8 off
    painter.setPen(pen);
    // Stroked inside the outline: the 2-pixel line sits within the inset rectangle.
    const QRectF border = QRectF(rect()).adjusted(21, 21, -21, -21);
    // The pen reaches 1 pixel to either side of the path: inset by 21, the line covers 20 to 22
    // pixels from the widget's edge, and the radius of 11 gives an outer corner radius of 12. The
    // column's margins of 32 keep the contents clear of it.
    painter.drawRoundedRect(border, 11, 11);
}

// Accepting the enter event is what makes Qt go on to send this widget the drag's leave or drop,
// so a drag the presenter turns down ends here.
void ReportDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && m_presenter->dragEntered(*event->mimeData()))
        event->acceptProposedAction();
}

// Qt sends no leave event when the drag ends in a drop, so the presenter hears of that ending
// through dropped() instead.
void ReportDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_presenter->dragLeft();
}

// ignore() lets the source of the drag know that nothing was taken when the presenter refuses the
// data.
void ReportDropZone::dropEvent(QDropEvent *event)
{
    if (event->mimeData() && m_presenter->dropped(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
