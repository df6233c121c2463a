#include "ui/history/HistoryToolbar.h"

#include "ui/history/HistoryListModel.h"
#include "ui/widgets/FixedWidthMenu.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

HistoryToolbar::HistoryToolbar(HistoryListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_search(new QLineEdit(this))
    , m_clear(MainStyle::iconButton(this))
    , m_platforms(new FixedWidthMenu(140, 8, this))
    , m_labels(new FixedWidthMenu(150, 8, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);

    auto *field = new QWidget(this);
    field->setObjectName(QStringLiteral("searchField"));
    field->setStyleSheet(QStringLiteral("#searchField { background: rgba(127,127,127,20); border-radius: 6px; }"));
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(6, 4, 6, 4);
    fieldLayout->setSpacing(4);
    auto *magnifier = new QLabel(field);
    magnifier->setObjectName(QStringLiteral("searchSymbol"));
    magnifier->setPixmap(Symbols::pixmap(Symbol::MagnifyingGlass, Symbols::tertiary(this), 11, devicePixelRatioF()));
    fieldLayout->addWidget(magnifier);
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("search downloads"));
    m_search->setFont(MainStyle::font(12));
    m_search->setStyleSheet(QStringLiteral("background: transparent;"));
    fieldLayout->addWidget(m_search, 1);
    m_clear->setIcon(Symbols::icon(Symbol::XmarkCircle, Symbols::tertiary(this), 10, this));
    m_clear->setVisible(false);
    fieldLayout->addWidget(m_clear);
    layout->addWidget(field, 1);

    // Their width is fixed: measuring thousands of labels for a size hint would only hold the
    // window each time the menus fill, and their popups wait until they are opened.
    m_platforms->setFont(MainStyle::font(11));
    layout->addWidget(m_platforms);
    m_labels->setFont(MainStyle::font(11));
    layout->addWidget(m_labels);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        m_model->setSearchText(text);
    });
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    // Each item after the prompts is its own name.
    connect(m_platforms, &QComboBox::activated, this, [this](int index) {
        m_model->setPlatformFilter(index < m_platforms->firstChoice() ? QString() : m_platforms->itemText(index));
    });
    // The menu only checks entries and returns to its prompt, so one label can be chosen again.
    connect(m_labels, &QComboBox::activated, this, [this](int index) {
        if (index >= m_labels->firstChoice())
            m_model->checkEntriesWithLabel(m_labels->itemText(index));
        m_labels->setCurrentIndex(0);
    });
    // Only when what they offer changed: a keystroke, a sort or a checked row leaves them alone.
    connect(m_model, &HistoryListModel::menuChoicesChanged, this, &HistoryToolbar::refillMenus);
    refillMenus();
}

void HistoryToolbar::refillMenus()
{
    const QSignalBlocker platformBlock(m_platforms);
    const QString platform = m_model->platformFilter();
    // Set in one step each: thousands of labels made into items one by one hold the window.
    const QStringList platforms = m_model->allPlatforms();
    m_platforms->setChoices(QStringLiteral("all platforms"), false, platforms);
    const qsizetype chosen = platform.isEmpty() ? -1 : platforms.indexOf(platform);
    m_platforms->setCurrentIndex(chosen < 0 ? 0 : int(chosen) + m_platforms->firstChoice());

    const QSignalBlocker labelBlock(m_labels);
    const QStringList labels = m_model->allLabels();
    m_labels->setChoices(QStringLiteral("select by label..."), true, labels);
    m_labels->setVisible(!labels.isEmpty());
}
