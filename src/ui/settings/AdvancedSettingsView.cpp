/*
 * Builds a settings pane with a group for the external tools and one for privacy, and keeps it in
 * step with its presenter. The constructor creates the widgets once, and refresh afterwards only
 * rewrites their texts, visibility and check marks from the presenter's getters. User input
 * travels the other way, into the presenter, and comes back as changed(), which runs refresh
 * again. Showing the pane starts a new check of the tools.
 */
#include "ui/settings/AdvancedSettingsView.h"

#include "ui/settings/AdvancedPanePresenter.h"
#include "ui/settings/PaneParts.h"
#include "ui/widgets/MainStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using MainStyle::Tone;

namespace {

const char *const kCopied = "copied!";
const char *const kCopy = "copy";

// Makes a wrapped label with no text yet. Fixed sentences are set once in the constructor, while
// texts that depend on the tools are filled in by refresh.
QLabel *line(const char *name, int size, Tone tone, QWidget *parent)
{
    QLabel *label = MainStyle::wrappedLabel(QString(), size, tone, QFont::Normal, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QString copyLabel(bool copied)
{
    return QString::fromLatin1(copied ? kCopied : kCopy);
}

} // namespace

// Builds one line with a command and its copy button, owned by `parent`. `copiedLabel` is only the
// button's first text; refresh changes it later.
QWidget *AdvancedSettingsView::commandRow(const QString &command, const QString &copiedLabel,
                                          std::function<void()> copyAction, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *text = MainStyle::label(command, 11, Tone::Primary, QFont::Normal, row);
    text->setFont(MainStyle::monoFont(11));
    text->setObjectName(QStringLiteral("command"));
    // Lets the user select the command with the mouse as well as press the button.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("QLabel { background: rgba(128, 128, 128, 28); border-radius: 4px; padding: 3px 6px; }"));
    layout->addWidget(text);
    layout->addStretch(1);
    QPushButton *button = PaneParts::bordered(copiedLabel, "copy", row);
    layout->addWidget(button);
    // The row is the connection's context, so the stored action is released with it. Calling an
    // empty std::function would throw, hence the test.
    QObject::connect(button, &QPushButton::clicked, row, [copyAction = std::move(copyAction)] {
        if (copyAction)
            copyAction();
    });
    return row;
}

AdvancedSettingsView::AdvancedSettingsView(AdvancedPanePresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    // The view takes ownership here, so the presenter must be on the heap and must not be deleted
    // by its creator as well.
    m_presenter->setParent(this);
    auto *form = new QVBoxLayout(this);
    form->setSpacing(8);

    // Section 1: the core tools.
    form->addWidget(PaneParts::sectionHeader(QStringLiteral("core tools"), this));
    QFrame *box = PaneParts::group(this);
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    {
        auto *row = new QHBoxLayout;
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(MainStyle::label(QStringLiteral("yt-dlp"), 13, Tone::Primary, QFont::Normal, box));
        m_engineLine = line("engineLine", 11, Tone::Secondary, box);
        text->addWidget(m_engineLine);
        // The stretch of 1 gives spare width to the texts and keeps the status label at the right
        // edge, level with the tool's name.
        row->addLayout(text, 1);
        m_engineStatus = PaneParts::statusLabel("engineStatus", box);
        row->addWidget(m_engineStatus, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    {
        auto *row = new QHBoxLayout;
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(MainStyle::label(QStringLiteral("ffmpeg"), 13, Tone::Primary, QFont::Normal, box));
        m_needLine = line("needLine", 11, Tone::Secondary, box);
        // This sentence never changes; refresh only decides whether it is visible.
        m_needLine->setText(QStringLiteral("video proxies and some media tasks need FFmpeg. Corvantis can keep a "
                                           "managed copy up to date automatically."));
        m_sourceLine = line("sourceLine", 11, Tone::Secondary, box);
        m_versionLine = line("versionLine", 11, Tone::Secondary, box);
        m_proxyLine = line("proxyLine", 11, Tone::Secondary, box);
        m_dateLine = line("dateLine", 10, Tone::Tertiary, box);
        m_pathLine = line("pathLine", 10, Tone::Tertiary, box);
        m_pathLine->setFont(MainStyle::monoFont(10));
        m_pathLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The order of this list is the order of the lines on screen.
        for (QLabel *label : {m_needLine, m_sourceLine, m_versionLine, m_proxyLine, m_dateLine, m_pathLine})
            text->addWidget(label);
        row->addLayout(text, 1);
        m_ffmpegStatus = PaneParts::statusLabel("ffmpegStatus", box);
        row->addWidget(m_ffmpegStatus, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    {
        // The last argument of copyCommand picks the flag to raise: true for the install row,
        // false for the update row. The click does not touch the button's text itself; that
        // changes when changed() leads to refresh.
        m_installRow = commandRow(QString::fromLatin1(ToolStatus::installCommand), copyLabel(false),
                                  [this] { m_presenter->copyCommand(QString::fromLatin1(ToolStatus::installCommand), true); },
                                  box);
        m_installRow->setObjectName(QStringLiteral("installRow"));
        column->addWidget(m_installRow);
        // The sentence and its command row share this container, so one setVisible in refresh
        // shows or hides both.
        m_updateAdvice = new QWidget(box);
        m_updateAdvice->setObjectName(QStringLiteral("updateAdvice"));
        auto *advice = new QVBoxLayout(m_updateAdvice);
        advice->setContentsMargins(0, 0, 0, 0);
        QLabel *system = line("systemLine", 11, Tone::Primary, m_updateAdvice);
        system->setText(QStringLiteral("using the system's FFmpeg package. Corvantis can use it, but apt stays in "
                                       "charge of updates."));
        advice->addWidget(system);
        QWidget *updateRow =
            commandRow(QString::fromLatin1(ToolStatus::updateCommand), copyLabel(false),
                       [this] { m_presenter->copyCommand(QString::fromLatin1(ToolStatus::updateCommand), false); },
                       m_updateAdvice);
        updateRow->setObjectName(QStringLiteral("updateRow"));
        advice->addWidget(updateRow);
        column->addWidget(m_updateAdvice);
        m_externalLine = line("externalLine", 11, Tone::Secondary, box);
        m_externalLine->setText(QStringLiteral("this FFmpeg was found outside the managed Corvantis location. if you "
                                               "replace it later, you are responsible for keeping it updated."));
        column->addWidget(m_externalLine);
    }
    {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        QPushButton *again = PaneParts::bordered(QStringLiteral("check again"), "checkAgain", box);
        row->addWidget(again);
        column->addLayout(row);
        // Runs the same check that showEvent starts, and may be pressed while an earlier probe is
        // still out, since the presenter drops overtaken answers.
        connect(again, &QPushButton::clicked, m_presenter, &AdvancedPanePresenter::refreshToolStatus);
    }
    form->addWidget(box);

    // Section 2: privacy, closed whenever the pane is made.
    QFrame *privacy = PaneParts::group(this);
    auto *privacyColumn = new QVBoxLayout(privacy);
    m_privacyToggle = new QToolButton(privacy);
    m_privacyToggle->setObjectName(QStringLiteral("privacyToggle"));
    m_privacyToggle->setText(QStringLiteral("privacy"));
    m_privacyToggle->setCheckable(true);
    m_privacyToggle->setAutoRaise(true);
    m_privacyToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_privacyToggle->setFont(MainStyle::font(13));
    privacyColumn->addWidget(m_privacyToggle);
    // Everything that folds away sits in this widget. It follows the presenter's expanded flag,
    // not the toggle directly, so the arrow and the body change together in refresh.
    m_privacyBody = new QWidget(privacy);
    m_privacyBody->setObjectName(QStringLiteral("privacyBody"));
    auto *body = new QVBoxLayout(m_privacyBody);
    body->setContentsMargins(0, 0, 0, 0);
    QLabel *note = line("privacyNote", 11, Tone::Secondary, m_privacyBody);
    note->setText(QStringLiteral(
        "Corvantis embeds a small tag in your files that records where the media came from. this tag powers the "
        "source report and the attribution tools, and a file you share outside carries the tag with it.\n\n"
        "switching on the option below adds an \"export clean copy\" item to the history view's right-click menu, "
        "so you can save a stripped copy for distribution."));
    body->addWidget(note);
    m_cleanExport = new QCheckBox(QStringLiteral("show \"export clean copy\" in file menu"), m_privacyBody);
    m_cleanExport->setObjectName(QStringLiteral("cleanExport"));
    m_cleanExport->setFont(MainStyle::font(12));
    body->addWidget(m_cleanExport);
    privacyColumn->addWidget(m_privacyBody);
    form->addWidget(privacy);
    form->addStretch(1);

    // toggled also fires when refresh calls setChecked. The value then sent back is the one the
    // presenter already holds, and its setters ignore an unchanged value, so the loop ends there.
    connect(m_privacyToggle, &QToolButton::toggled, m_presenter, &AdvancedPanePresenter::setPrivacyExpanded);
    connect(m_cleanExport, &QCheckBox::toggled, m_presenter, &AdvancedPanePresenter::setShowCleanExportInMenu);
    connect(m_presenter, &AdvancedPanePresenter::changed, this, &AdvancedSettingsView::refresh);
    // Gives the widgets a consistent first state from the presenter's present values; the tools
    // themselves are not examined until the pane is shown.
    refresh();
}

void AdvancedSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This emits changed() before it returns, so the lines are rewritten at once from the file
    // check. If a probe was started, a second refresh follows when its answer arrives.
    m_presenter->refreshToolStatus();
}

void AdvancedSettingsView::refresh()
{
    PaneParts::setStatus(m_engineStatus, m_presenter->ytdlpInstalled(), QStringLiteral("installed"),
                         QStringLiteral("not installed"));
    m_engineLine->setText(m_presenter->engineLine());

    const bool found = m_presenter->ffmpegFound();
    PaneParts::setStatus(m_ffmpegStatus, found, QStringLiteral("ready"), QStringLiteral("not found"));
    m_needLine->setVisible(!found);
    // Hides a line that has no text, so it takes up no room in the column, and hides all of these
    // lines while FFmpeg is not found. During a probe the version and proxy lines are hidden this
    // way, while the path can already be read.
    const auto show = [found](QLabel *label, const QString &text) {
        label->setText(text);
        label->setVisible(found && !text.isEmpty());
    };
    show(m_sourceLine, m_presenter->ffmpegStatusSummary());
    // The prefix is added only to a real version; otherwise the text would not be empty and the
    // line would show a bare "version".
    show(m_versionLine, m_presenter->ffmpegVersion().isEmpty() ? QString()
                                                          : QStringLiteral("version ") + m_presenter->ffmpegVersion());
    show(m_proxyLine, m_presenter->ffmpegProxySummary());
    show(m_dateLine, m_presenter->dateLine());
    show(m_pathLine, m_presenter->ffmpegResolvedPath());

    const ToolStatus::Advice advice = m_presenter->advice();
    // The advice has a single value, so at most one of these three is visible, and none for any
    // other value.
    m_installRow->setVisible(advice == ToolStatus::Advice::Install);
    m_updateAdvice->setVisible(advice == ToolStatus::Advice::Upgrade);
    m_externalLine->setVisible(advice == ToolStatus::Advice::External);
    // Both buttons have the object name "copy", so each is looked up from its own container. The
    // result is used without a null check, so the name given in commandRow and the one here must
    // stay the same.
    m_installRow->findChild<QPushButton *>(QStringLiteral("copy"))->setText(copyLabel(m_presenter->installCopied()));
    m_updateAdvice->findChild<QPushButton *>(QStringLiteral("copy"))->setText(copyLabel(m_presenter->updateCopied()));

    // Brings the toggle in line when the flag was changed by something other than a click;
    // setChecked does nothing if the state already matches.
    m_privacyToggle->setChecked(m_presenter->privacyExpanded());
    m_privacyToggle->setArrowType(m_presenter->privacyExpanded() ? Qt::DownArrow : Qt::RightArrow);
    m_privacyBody->setVisible(m_presenter->privacyExpanded());
    m_cleanExport->setChecked(m_presenter->showCleanExportInMenu());
}
