/*
 * Builds the diagnostics pane as three boxes and ties their controls to the presenter, which holds
 * the state. Clicks and toggles go straight to presenter methods, except saving, which first asks
 * for a path. Data comes back one way: the presenter's changed() leads to refresh(), which rereads
 * the flag and the status line. The widgets refresh() touches must therefore exist before its
 * first call at the end of the constructor.
 */
#include "ui/settings/DiagnosticsSettingsView.h"

#include "ui/settings/DiagnosticsPanePresenter.h"
#include "ui/settings/PaneParts.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/MainStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

DiagnosticsSettingsView::DiagnosticsSettingsView(DiagnosticsPanePresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    // Takes ownership: as a child, the presenter is deleted along with this view. It must not be
    // null, since it is used here unchecked.
    m_presenter->setParent(this);
    auto *form = new QVBoxLayout(this);
    form->setSpacing(8);

    // Section 1: the report, its details switch and the status line.
    {
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(4);
        QPushButton *copy = PaneParts::bordered(QStringLiteral("copy"), "copyReport", box);
        QPushButton *save = PaneParts::bordered(QStringLiteral("save"), "saveReport", box);
        buttons->addWidget(copy);
        buttons->addWidget(save);
        // The stretch takes the spare height below the buttons, so they stay together at the top
        // when the explanation beside them wraps onto more lines.
        buttons->addStretch(1);
        auto *reportRow = new QHBoxLayout;
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(MainStyle::label(QStringLiteral("copy bug report"), 13, Tone::Primary, QFont::Normal, box));
        QLabel *explanation = MainStyle::wrappedLabel(
            QStringLiteral("builds a scrubbed report with app info, recent diagnostics, and recent failures. paste it "
                           "into an email or message."),
            11, Tone::Secondary, QFont::Normal, box);
        text->addWidget(explanation);
        text->addStretch(1);
        // Only the text column has a stretch factor, so it takes the extra width while the buttons
        // keep theirs.
        reportRow->addLayout(text, 1);
        reportRow->addLayout(buttons);
        column->addLayout(reportRow);

        m_extra = new QCheckBox(QStringLiteral("include extra details"), box);
        m_extra->setObjectName(QStringLiteral("includeExtraDetails"));
        m_extra->setFont(MainStyle::font(13));
        column->addWidget(m_extra);
        QLabel *extraLine = MainStyle::wrappedLabel(
            QStringLiteral("adds full URLs, file paths, filenames, and fuller raw error details to the report."), 11,
            Tone::Secondary, QFont::Normal, box);
        // The left inset sets the explanation in from the box's edge, beneath the checkbox's label
        // rather than its indicator.
        extraLine->setContentsMargins(22, 0, 0, 0);
        column->addWidget(extraLine);

        // Starts without text; refresh() fills it and decides whether it shows.
        m_status = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, box);
        m_status->setObjectName(QStringLiteral("copyStatus"));
        column->addWidget(m_status);
        form->addWidget(box);

        connect(copy, &QPushButton::clicked, m_presenter, &DiagnosticsPanePresenter::copyReport);
        // Goes through the view because the presenter's method needs a path, which the file dialog
        // supplies.
        connect(save, &QPushButton::clicked, this, &DiagnosticsSettingsView::saveBugReport);
        // Connected before the first refresh(), so a stored "on" makes setChecked(true) fire
        // toggled(true) during construction. The presenter finds the value equal to the setting
        // and writes nothing.
        connect(m_extra, &QCheckBox::toggled, m_presenter, &DiagnosticsPanePresenter::setIncludeExtraDetails);
    }

    // Section 2: the logs.
    {
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        QPushButton *clear = PaneParts::bordered(QStringLiteral("clear"), "clearLogs", box);
        column->addLayout(PaneParts::titledRow(QStringLiteral("diagnostics log"),
                                               QStringLiteral("clears the rolling diagnostics trail and the older "
                                                              "error log file."),
                                               clear, box));
        form->addWidget(box);
        connect(clear, &QPushButton::clicked, m_presenter, &DiagnosticsPanePresenter::clearLogs);
    }

    // Section 3: debug.
    {
        form->addWidget(PaneParts::sectionHeader(QStringLiteral("debug"), this));
        QFrame *box = PaneParts::group(this);
        auto *column = new QVBoxLayout(box);
        QPushButton *reset = PaneParts::bordered(QStringLiteral("reset"), "resetConsent", box);
        column->addLayout(PaneParts::titledRow(
            QStringLiteral("reset auto-lookup consent"),
            QStringLiteral("clears the \"auto-lookup YouTube title\" decision so the prompt shows again next time a "
                           "YouTube file is adopted"),
            reset, box));
        form->addWidget(box);
        connect(reset, &QPushButton::clicked, m_presenter, &DiagnosticsPanePresenter::resetLookupConsent);
    }
    // Takes up the remaining height, so the boxes stay at the top of a tall window.
    form->addStretch(1);

    connect(m_presenter, &DiagnosticsPanePresenter::changed, this, &DiagnosticsSettingsView::refresh);
    // changed() reports only later changes, so the initial state has to be pulled in by hand.
    refresh();
}

void DiagnosticsSettingsView::saveBugReport()
{
    FileDialogs::SaveRequest request;
    request.proposedName = QString::fromLatin1(DiagnosticsPanePresenter::proposedFileName);
    request.title = QStringLiteral("save a diagnostics report you can attach to an email or message");
    // The answer arrives through a callback, by which time the view may be gone; the guarded
    // pointer turns that case into a no-op. An empty path needs no check here, as the presenter
    // ignores it.
    FileDialogs::chooseSaveFile(this, request, [self = QPointer<DiagnosticsSettingsView>(this)](const QString &path) {
        if (self)
            self->m_presenter->saveBugReport(path);
    });
}

void DiagnosticsSettingsView::refresh()
{
    // Setting the state the box already has emits no toggled(), so a user's click that comes back
    // through changed() ends here instead of looping.
    m_extra->setChecked(m_presenter->includeExtraDetails());
    m_status->setText(m_presenter->copyStatus());
    // A hidden label takes no room in the layout, so no blank line stands under the checkbox
    // before the first action reports something.
    m_status->setVisible(!m_presenter->copyStatus().isEmpty());
}
