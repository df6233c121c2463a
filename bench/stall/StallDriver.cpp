// Build: g++ -std=c++20 -O2 -fPIC -shared -o stalldriver.so StallDriver.cpp $(pkg-config --cflags --libs Qt6Widgets)
// Use:   STALL_OUT=stalls.txt STALL_LOG=<the library's log> LD_PRELOAD="stallprobe.so stalldriver.so" corvantis
// Drives the running program as a user would, through its widgets only (no code of its own is
// linked): opens the history window, types into the search field, sorts by every column, switches
// tabs, appends a row to the log behind the program's back, opens the settings and from them the
// library statistics. Before each
// action it appends "mark <monotonic ms> <action>" to $STALL_OUT, so that the probe's gaps that end
// before the next mark are charged to that action (bench/stall_bench.sh sums them up). Quits when done.
#include "DriverSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

// visibleOnly: a button on a settings pane not in front is still there to be clicked.
template <typename W>
W *findWidget(const std::function<bool(W *)> &wanted, bool visibleOnly = true)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *w = qobject_cast<W *>(widget); w && (w->isVisible() || !visibleOnly) && wanted(w))
            return w;
    }
    return nullptr;
}

QPushButton *button(const QString &text)
{
    return findWidget<QPushButton>([&](QPushButton *b) { return b->text() == text; });
}

void click(const QString &text)
{
    if (QPushButton *b = button(text))
        b->click();
    else
        std::fprintf(stderr, "stalldriver: no button %s\n", qPrintable(text));
}

void key(int code, const QString &text)
{
    QLineEdit *field = findWidget<QLineEdit>([](QLineEdit *e) { return e->placeholderText() == QLatin1String("search downloads"); });
    if (!field) {
        std::fprintf(stderr, "stalldriver: no search field\n");
        return;
    }
    field->setFocus();
    QApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text));
    QApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, text));
}

void setUp()
{
    if (!std::getenv("STALL_OUT"))
        return;
    g_steps.push_back({15000, "history-open", [] {
        if (QWidget *b = findWidget<QWidget>([](QWidget *w) { return w->objectName() == QLatin1String("historyButton"); }))
            static_cast<QAbstractButton *>(b)->click();
    }});
    // 56 keystrokes: words typed and taken back again.
    const char *words[] = {"harbour", "maker42", "storm", "zurich", "press"};
    int delay = 10000;
    for (const char *word : words) {
        for (const char *c = word; *c; ++c) {
            const QString text = QString(QLatin1Char(*c));
            g_steps.push_back({delay, "keystroke", [text] { key(text.at(0).toUpper().unicode(), text); }});
            delay = 300;
        }
        for (const char *c = word; *c; ++c)
            g_steps.push_back({300, "keystroke", [] { key(Qt::Key_Backspace, QString()); }});
    }
    for (const char *column : {"Title", "Username", "Platform", "Label", "Date", "Title", "Username", "Platform",
                               "Label", "Date"})
        g_steps.push_back({1500, "sort", [column] { click(QString::fromLatin1(column)); }});
    // Each tab switch builds the tab it shows: the report tab's and the history's costs apart.
    for (const char *tab : {"source report", "history", "source report", "history"}) {
        const char *action = std::strcmp(tab, "history") == 0 ? "tab-switch-history" : "tab-switch-report";
        g_steps.push_back({2500, action, [tab] { click(QString::fromLatin1(tab)); }});
    }
    g_steps.push_back({3000, "log-change", [] {
        QFile log(QString::fromLocal8Bit(qgetenv("STALL_LOG")));
        if (log.open(QIODevice::Append))
            log.write("2026-05-01 10:00,drivenby,Driven By,A driven row,https://example.org/driven,20260501,driven1,"
                      "A driven row [driven1].mp4,,\n");
    }});
    g_steps.push_back({8000, "settings", [] {
        for (QAction *action : qApp->findChildren<QAction *>()) {
            if (action->text() == QLatin1String("Settings...")) {
                action->trigger();
                return;
            }
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QAction *action : w->findChildren<QAction *>())
                if (action->text() == QLatin1String("Settings...")) {
                    action->trigger();
                    return;
                }
    }});
    // The statistics window, from the settings' library pane, over the whole library.
    g_steps.push_back({5000, "statistics", [] {
        if (QWidget *b = findWidget<QWidget>([](QWidget *w) { return w->objectName() == QLatin1String("viewStats"); },
                                             false))
            static_cast<QAbstractButton *>(b)->click();
        else
            std::fprintf(stderr, "stalldriver: no stats button\n");
    }});
    g_steps.push_back({8000, "idle", [] {}});
    QTimer::singleShot(0, qApp, [] { runNext(); });
}

__attribute__((constructor)) void early() { qAddPreRoutine(&setUp); }

} // namespace
