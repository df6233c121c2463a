// The credit template editor of the settings window after a paste of one megabyte, offscreen:
// the GUI thread's time for one typed character, the pane's refresh and its repaint included.
// Two templates: one unbroken megabyte of plain text, and a megabyte of fields (about 100,000).
// Side by side: a bare QPlainTextEdit of the same size and wrapping, with nothing listening to it,
// which is the least a keystroke can cost. Target: the pane within a few milliseconds of the bare
// editor, as the preview and the rows read only the template's start.
//
//   cmake --build build --target TemplateKeystrokeBench && build/bench/TemplateKeystrokeBench [KEYSTROKES [CASE]]

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/settings/AttributionFormatPresenter.h"
#include "ui/settings/AttributionFormatSettings.h"
#include "ui/settings/CursorAwareTextEditor.h"

#include "BenchHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>

namespace {

// Types into `editor` after `pasted` replaced its text.
double typing(QPlainTextEdit *editor, const QString &pasted, int keystrokes)
{
    editor->setFocus();
    if (!pasted.isEmpty()) {
        editor->selectAll();
        editor->insertPlainText(pasted);
        QCoreApplication::processEvents();
    }
    editor->moveCursor(QTextCursor::End);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < keystrokes; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / keystrokes;
}

double paneMs(Defaults &settings, OriginalSourceStore &store, const QString &pasted, int keystrokes)
{
    AttributionFormatSettings pane(new AttributionFormatPresenter(settings, store));
    pane.resize(500, 660);
    pane.show();
    QCoreApplication::processEvents();
    return typing(pane.editor(), pasted, keystrokes);
}

// The anchor: a bare editor of the same width and wrapping, with nothing listening to it.
double bareEditorMs(const QString &pasted, int keystrokes)
{
    QPlainTextEdit editor;
    editor.setWordWrapMode(pasted.size() > CursorAwareTextEditor::wordWrapLength
                               ? QTextOption::WrapAnywhere
                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor.resize(440, 64);
    editor.show();
    QCoreApplication::processEvents();
    return typing(&editor, pasted, keystrokes);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = argc >= 2 ? std::max(1, atoi(argv[1])) : 50;
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    OriginalSourceStore store{library};

    QString fields;
    while (fields.size() < (1 << 20))
        fields += QStringLiteral("{platform} {handle}\n");
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"standard template", QString()},
        {"1 MB of plain text, unbroken", QString(1 << 20, QLatin1Char('x'))},
        {"1 MB of fields", fields},
    };
    std::printf("GUI-thread time per typed character, %d keystrokes, repaint included\n", keystrokes);
    std::printf("  %-32s %12s %12s\n", "", "pane", "bare editor");
    // A third argument runs only the case whose name holds it, for a profiler.
    const QString only = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const auto &c : cases)
        if (only.isEmpty() || QString::fromLatin1(c.name).contains(only))
            std::printf("  %-32s %9.2f ms %9.2f ms\n", c.name, paneMs(*settings, store, c.text, keystrokes),
                    bareEditorMs(c.text, keystrokes));
    return 0;
}
