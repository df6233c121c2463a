/*
 * Shows the reconcile issues in a fixed-size dialog, grouped by category, with buttons that start
 * the presenter's repairs and searches. The constructor builds the lasting frame once: header,
 * status line, empty state, jump row and scroll area. refresh then fills it from the coordinator
 * and the presenter, rebuilding the rows and jump links whenever either signals a change. Since a
 * click on a row can itself cause such a rebuild, old widgets are hidden at once and deleted
 * later.
 */
#include "ui/stats/ReconcileSheet.h"

#include "core/stats/ReconcileCoordinator.h"
#include "core/stats/ReconcileFeature.h"
#include "core/stats/ReconcileGroups.h"
#include "ui/stats/ReconcileResultsPresenter.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// One line of text that gives way to the sheet's width: long file names end in "…" and show
// whole in the tooltip.
class ElidedLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    // A minimum width of zero lets the layout make the label narrower than its text; the height
    // stays the normal one.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces the base painting and elides anew on each paint, so the cut follows the current
    // width while text() keeps the full string. The cut is in the middle, which leaves the start
    // of a name and its extension in view.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

// Takes a widget out of view now and deletes it once the event loop is back, so a button whose
// own click changed the issues is not deleted while it is still handling that click.
void retire(QWidget *widget)
{
    // Null is expected: a stretch in the jump row has no widget, and the scroll area has none
    // before the first refresh.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

// The presenter is a child of the sheet, so its state lasts for this one presentation. Jobs still
// running when the sheet goes find their QPointer empty.
ReconcileSheet::ReconcileSheet(ReconcileCoordinator &coordinator, Library &library, QWidget *parent)
    : QDialog(parent)
    , m_coordinator(coordinator)
    , m_presenter(new ReconcileResultsPresenter(coordinator, library, coordinator.watcher(), this))
{
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    setFixedSize(560, 460);
    // The panel's message has no place of its own in the file dialog; it follows the title.
    m_presenter->setChooser([this](const ReconcileResultsPresenter::Panel &panel, std::function<void(const QString &)> onChosen) {
        FileDialogs::chooseFileIn(this, panel.title + QStringLiteral(" — ") + panel.message, panel.directory,
                                  std::move(onChosen));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(MainStyle::label(title(), 16, Tone::Primary, QFont::Bold, this), 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_repairAll = new QPushButton(this);
    m_repairAll->setObjectName(QStringLiteral("repairSafeIssues"));
    auto *done = new QPushButton(QStringLiteral("done"), this);
    for (QPushButton *button : {m_repairAll, done}) {
        button->setFont(MainStyle::font(11));
        header->addWidget(button, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    column->addSpacing(12);

    m_status = MainStyle::wrappedLabel(QString(), 11, Tone::Secondary, QFont::Normal, this);
    m_status->setContentsMargins(0, 0, 0, 8);
    m_status->setObjectName(QStringLiteral("status"));
    column->addWidget(m_status);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 40, 0, 40);
    empty->setSpacing(8);
    auto *check = new QLabel(m_empty);
    check->setPixmap(Symbols::pixmap(Symbol::CheckmarkCircleFill, Symbols::green(), 32, devicePixelRatioF()));
    check->setAlignment(Qt::AlignCenter);
    empty->addWidget(check);
    auto *none = MainStyle::label(QStringLiteral("no issues found"), 14, Tone::Primary, QFont::Medium, m_empty);
    none->setAlignment(Qt::AlignCenter);
    empty->addWidget(none);
    auto *consistent = MainStyle::label(QStringLiteral("library is consistent across files, CSV, and sidecar metadata"), 11,
                                        Tone::Secondary, QFont::Normal, m_empty);
    consistent->setAlignment(Qt::AlignCenter);
    empty->addWidget(consistent);
    column->addWidget(m_empty);

    m_list = new QWidget(this);
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_jumpRow = new QWidget(m_list);
    m_jumpRow->setObjectName(QStringLiteral("jumpRow"));
    auto *jump = new QHBoxLayout(m_jumpRow);
    jump->setContentsMargins(0, 0, 0, 10);
    jump->setSpacing(14);
    list->addWidget(m_jumpRow);
    m_count = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, m_list);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setContentsMargins(0, 0, 0, 10);
    list->addWidget(m_count);
    m_scroll = new QScrollArea(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the row width the same for short and long lists.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->addWidget(m_scroll, 1);
    column->addWidget(m_list, 1);
    // Must stay the last item of the column: refresh finds it as count() - 1 and switches its
    // factor between 0 and 1.
    column->addStretch(0);

    connect(m_repairAll, &QPushButton::clicked, m_presenter, &ReconcileResultsPresenter::repairSafeIssues);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // finished follows both accept and reject, so the coordinator's flag drops whichever way the
    // dialog is ended.
    connect(this, &QDialog::finished, &m_coordinator, [this] { m_coordinator.setShowSheet(false); });
    // Issue changes and presenter changes both lead to refresh, so one repair can rebuild the list
    // more than once.
    connect(&m_coordinator, &ReconcileCoordinator::issuesChanged, this, &ReconcileSheet::refresh);
    connect(m_presenter, &ReconcileResultsPresenter::changed, this, &ReconcileSheet::refresh);
    // The first fill is made by hand, since no signal has come yet.
    refresh();
}

// Glides from the bar's current value, as no start value is set. The animation deletes itself when
// it stops.
void ReconcileSheet::scrollTo(int y)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    auto *glide = new QPropertyAnimation(bar, "value", this);
    glide->setDuration(250);
    glide->setEasingCurve(QEasingCurve::InOutQuad);
    // Caps the goal at the end of the range: if the bar goes up to 600, a section at 750 scrolls
    // to 600.
    glide->setEndValue(qMin(y, bar->maximum()));
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

QString ReconcileSheet::title()
{
    return QStringLiteral("library reconcile");
}

// Rebuilds everything that depends on the issues, keeping no row between calls. It needs the
// widgets and layouts made in the constructor, and may run inside the click handler of a button it
// is about to replace.
void ReconcileSheet::refresh()
{
    const QList<ReconcileIssue> &issues = m_coordinator.issues();
    const int safe = ReconcileGroups::safeRepairCount(issues);
    m_repairAll->setVisible(safe >= 1);
    m_repairAll->setEnabled(!m_presenter->isRepairing());
    // While a batch runs the text replaces the count and the button is disabled, though it is
    // still hidden if no safe issue is left.
    m_repairAll->setText(m_presenter->isRepairing() ? QStringLiteral("repairing...")
                                                : QStringLiteral("repair safe issues (%1)").arg(safe));
    m_status->setText(m_presenter->repairResult());
    m_status->setVisible(!m_presenter->repairResult().isEmpty());
    m_empty->setVisible(issues.isEmpty());
    m_list->setVisible(!issues.isEmpty());
    // The empty state keeps to the top; the list takes the height.
    auto *column = static_cast<QBoxLayout *>(layout());
    column->setStretch(column->count() - 1, issues.isEmpty() ? 1 : 0);

    const auto groups = ReconcileGroups::grouped(issues, m_coordinator.includesMissingFileChecks());
    auto *jump = static_cast<QHBoxLayout *>(m_jumpRow->layout());
    // takeAt hands over the layout item but not its widget, so the item is deleted here and the
    // widget is retired on its own.
    while (QLayoutItem *item = jump->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    // With a single group there is nowhere to jump to, so the row is hidden.
    m_jumpRow->setVisible(groups.size() >= 2);
    m_count->setText(QStringLiteral("%1 issue%2").arg(issues.size()).arg(issues.size() == 1 ? QString() : QStringLiteral("s")));

    // Has no parent yet; the scroll area takes ownership in setWidget below.
    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);
    QList<QWidget *> sectionWidgets;
    for (const auto &group : groups) {
        auto *section = new QWidget(content);
        section->setObjectName(group.category);
        auto *rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        rows->addWidget(MainStyle::label(group.category.toUpper(), 11, Tone::Secondary, QFont::DemiBold, section));
        for (const ReconcileIssue &issue : group.items) {
            auto *row = new QFrame(section);
            row->setObjectName(QStringLiteral("issueRow"));
            // The #issueRow selector keeps the background and the rounded corners off the labels
            // and buttons inside the row.
            row->setStyleSheet(QStringLiteral("#issueRow { background: rgba(128,128,128,0.08); border-radius: 5px; }"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(8, 8, 8, 8);
            line->setSpacing(8);
            auto *text = new QVBoxLayout;
            text->setSpacing(2);
            auto *titleLabel = new ElidedLabel(issue.title, row);
            titleLabel->setFont(MainStyle::font(12, QFont::Medium));
            titleLabel->setToolTip(MainStyle::plainToolTip(issue.title));
            text->addWidget(titleLabel);
            auto *detail = MainStyle::wrappedLabel(issue.detail, 11, Tone::Secondary, QFont::Normal, row);
            // Ignoring the width hint stops a long detail text from widening the row beyond the
            // view.
            detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // Room for two lines and a little slack: a line spacing of 14 gives 30 pixels. Further
            // lines are cut off.
            detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
            text->addWidget(detail);
            if (!issue.repairHint.isEmpty())
                text->addWidget(MainStyle::label(issue.repairHint, 10, Tone::Tertiary, QFont::Normal, row));
            line->addLayout(text, 1);
            // Adds one button to the current row. The connection stores its own copy of the issue,
            // because the list and the row may both be replaced before or during the click.
            const auto add = [&](const QString &name, auto action) {
                auto *button = MainStyle::plainButton(name, 10, Tone::Tertiary, QFont::Normal, row);
                connect(button, &QPushButton::clicked, m_presenter, [model = m_presenter, issue, action] { action(*model, issue); });
                line->addWidget(button, 0, Qt::AlignTop);
            };
            if (issue.canAutoRepair)
                add(QStringLiteral("repair"), [](ReconcileResultsPresenter &m, const ReconcileIssue &i) { m.repairRow(i); });
            // The buttons are not exclusive: an orphaned issue that is also auto-repairable gets
            // "repair" as well as these.
            if (issue.category == ReconcileCategory::orphanedMetadata()) {
                if (!issue.filename.isEmpty())
                    add(QStringLiteral("locate + repair"),
                        [](ReconcileResultsPresenter &m, const ReconcileIssue &i) { m.locateOrphanedFile(i); });
                // Goes directly to the coordinator by the issue's title, without a claim or a
                // worker job.
                add(QStringLiteral("dismiss"), [](ReconcileResultsPresenter &m, const ReconcileIssue &i) {
                    m.coordinator().dismissOrphan(i.title);
                });
            }
            // A search needs a file name, so an issue without one gets no button.
            if (issue.category == ReconcileCategory::missingFile() && !issue.filename.isEmpty())
                add(QStringLiteral("locate"), [](ReconcileResultsPresenter &m, const ReconcileIssue &i) { m.locateMissingFile(i); });
            rows->addWidget(row);
        }
        sections->addWidget(section);
        sectionWidgets.append(section);
    }
    // Takes the spare height in the resizable content, so a few rows stay at the top instead of
    // spreading out.
    sections->addStretch(1);
    // The old content is taken out first because setWidget would delete it at once, along with a
    // button that may still be handling its click.
    retire(m_scroll->takeWidget());
    m_scroll->setWidget(content);

    for (qsizetype i = 0; i < groups.size(); ++i) {
        auto *link = MainStyle::plainButton(QStringLiteral("%1 · %2").arg(groups[i].category).arg(groups[i].items.size()), 10,
                                            Tone::Accent, QFont::Normal, m_jumpRow);
        // The sections were appended in the order of the groups, so the same index fits both
        // lists. The pointer turns null if a later refresh deletes the section before the link is
        // used.
        QPointer<QWidget> target = sectionWidgets[i];
        connect(link, &QPushButton::clicked, this, [this, target] {
            if (target)
                scrollTo(target->y());
        });
        jump->addWidget(link);
    }
    // Keeps the links to the left. The next refresh takes this stretch out together with them.
    jump->addStretch(1);
}
