#include "ReconcileSheet.h"

#include "ReconcileResultsModel.h"
#include "stats/ReconcileCoordinator.h"
#include "stats/ReconcileFeature.h"
#include "stats/ReconcileGroups.h"
#include "widgets/FileDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, int pointSize, QWidget *parent, const QString &style = {})
{
    auto *made = new QLabel(text, parent);
    QFont font = made->font();
    font.setPointSize(pointSize);
    made->setFont(font);
    if (!style.isEmpty())
        made->setStyleSheet(style);
    return made;
}

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(placeholder-text); border: none; padding: 0 2px; }"));
    return button;
}

const QString kSecondary = QStringLiteral("color: palette(placeholder-text);");

} // namespace

ReconcileSheet::ReconcileSheet(ReconcileCoordinator &coordinator, Library &library, QWidget *parent)
    : QDialog(parent)
    , m_coordinator(coordinator)
    , m_model(new ReconcileResultsModel(coordinator, library, coordinator.watcher(), this))
{
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    setFixedSize(560, 460);
    // The panel's message has no place of its own in the file dialog; it follows the title.
    m_model->setChooser([this](const ReconcileResultsModel::Panel &panel, std::function<void(const QString &)> onChosen) {
        FileDialogs::chooseFileIn(this, panel.title + QStringLiteral(" — ") + panel.message, panel.directory,
                                  std::move(onChosen));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    auto *heading = label(title(), 16, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading);
    header->addStretch(1);
    m_repairAll = new QPushButton(this);
    m_repairAll->setObjectName(QStringLiteral("repairSafeIssues"));
    auto *done = new QPushButton(QStringLiteral("done"), this);
    for (QPushButton *button : {m_repairAll, done}) {
        QFont font = button->font();
        font.setPointSize(11);
        button->setFont(font);
        header->addWidget(button);
    }
    column->addLayout(header);
    column->addSpacing(12);

    m_status = label(QString(), 11, this, kSecondary);
    m_status->setObjectName(QStringLiteral("status"));
    column->addWidget(m_status);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 40, 0, 40);
    empty->setSpacing(8);
    auto *check = new QLabel(m_empty);
    check->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    check->setAlignment(Qt::AlignCenter);
    empty->addWidget(check);
    auto *none = label(QStringLiteral("no issues found"), 14, m_empty);
    none->setAlignment(Qt::AlignCenter);
    empty->addWidget(none);
    auto *consistent = label(QStringLiteral("library is consistent across files, CSV, and sidecar metadata"), 11, m_empty, kSecondary);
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
    m_count = label(QString(), 11, m_list, kSecondary);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setContentsMargins(0, 0, 0, 10);
    list->addWidget(m_count);
    m_scroll = new QScrollArea(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->addWidget(m_scroll, 1);
    column->addWidget(m_list, 1);
    column->addStretch(0);

    connect(m_repairAll, &QPushButton::clicked, m_model, &ReconcileResultsModel::repairSafeIssues);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, &m_coordinator, [this] { m_coordinator.setShowSheet(false); });
    connect(&m_coordinator, &ReconcileCoordinator::issuesChanged, this, &ReconcileSheet::refresh);
    connect(m_model, &ReconcileResultsModel::changed, this, &ReconcileSheet::refresh);
    refresh();
}

QString ReconcileSheet::title()
{
    return QStringLiteral("library reconcile");
}

void ReconcileSheet::refresh()
{
    const QList<ReconcileIssue> &issues = m_coordinator.issues();
    const int safe = ReconcileGroups::safeRepairCount(issues);
    m_repairAll->setVisible(safe >= 1);
    m_repairAll->setEnabled(!m_model->isRepairing());
    m_repairAll->setText(m_model->isRepairing() ? QStringLiteral("repairing...")
                                                : QStringLiteral("repair safe issues (%1)").arg(safe));
    m_status->setText(m_model->repairResult());
    m_status->setContentsMargins(0, 0, 0, 8);
    m_status->setVisible(!m_model->repairResult().isEmpty());
    m_empty->setVisible(issues.isEmpty());
    m_list->setVisible(!issues.isEmpty());

    const auto groups = ReconcileGroups::grouped(issues, ReconcileFeature::includeMissingFileChecks());
    auto *jump = static_cast<QHBoxLayout *>(m_jumpRow->layout());
    while (QLayoutItem *item = jump->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_jumpRow->setVisible(groups.size() >= 2);
    m_count->setText(QStringLiteral("%1 issue%2").arg(issues.size()).arg(issues.size() == 1 ? QString() : QStringLiteral("s")));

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
        auto *heading = label(group.category.toUpper(), 11, section, kSecondary);
        QFont semibold = heading->font();
        semibold.setWeight(QFont::DemiBold);
        heading->setFont(semibold);
        rows->addWidget(heading);
        for (const ReconcileIssue &issue : group.items) {
            auto *row = new QFrame(section);
            row->setObjectName(QStringLiteral("issueRow"));
            row->setStyleSheet(QStringLiteral("#issueRow { background: rgba(128,128,128,0.08); border-radius: 5px; }"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(8, 8, 8, 8);
            line->setSpacing(8);
            auto *text = new QVBoxLayout;
            text->setSpacing(2);
            auto *titleLabel = label(issue.title, 12, row);
            QFont medium = titleLabel->font();
            medium.setWeight(QFont::Medium);
            titleLabel->setFont(medium);
            text->addWidget(titleLabel);
            auto *detail = label(issue.detail, 11, row, kSecondary);
            detail->setWordWrap(true);
            detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
            text->addWidget(detail);
            if (!issue.repairHint.isEmpty())
                text->addWidget(label(issue.repairHint, 10, row, kSecondary));
            line->addLayout(text, 1);
            const auto add = [&](const QString &name, auto action) {
                auto *button = plainButton(name, row);
                connect(button, &QPushButton::clicked, m_model, [model = m_model, issue, action] { action(*model, issue); });
                line->addWidget(button, 0, Qt::AlignTop);
            };
            if (issue.canAutoRepair)
                add(QStringLiteral("repair"), [](ReconcileResultsModel &m, const ReconcileIssue &i) { m.repairRow(i); });
            if (issue.category == ReconcileCategory::orphanedMetadata()) {
                if (!issue.filename.isEmpty())
                    add(QStringLiteral("locate + repair"),
                        [](ReconcileResultsModel &m, const ReconcileIssue &i) { m.locateOrphanedFile(i); });
                add(QStringLiteral("dismiss"), [](ReconcileResultsModel &m, const ReconcileIssue &i) {
                    m.coordinator().dismissOrphan(i.title);
                });
            }
            if (issue.category == ReconcileCategory::missingFile() && !issue.filename.isEmpty())
                add(QStringLiteral("locate"), [](ReconcileResultsModel &m, const ReconcileIssue &i) { m.locateMissingFile(i); });
            rows->addWidget(row);
        }
        sections->addWidget(section);
        sectionWidgets.append(section);
    }
    sections->addStretch(1);
    m_scroll->setWidget(content);

    for (qsizetype i = 0; i < groups.size(); ++i) {
        auto *link = plainButton(QStringLiteral("%1 · %2").arg(groups[i].category).arg(groups[i].items.size()), m_jumpRow);
        link->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; }"));
        QWidget *target = sectionWidgets[i];
        connect(link, &QPushButton::clicked, this, [this, target] { m_scroll->verticalScrollBar()->setValue(target->y()); });
        jump->addWidget(link);
    }
    jump->addStretch(1);
}
