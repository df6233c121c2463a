/*
 * Checks which key chord opens the debug panel, first as a plain decision over key and modifiers,
 * then with key events sent to a widget while the filter sits on the application. The second test
 * depends on its order: the near misses come before the real chord, while the shared controller
 * still has no window.
 */
#include "../ui/HandedServices.h"
#include "app/DebugKeyFilter.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"

#include "ui/debug/DebugWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct ChordCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

void PrintTo(const ChordCase &c, std::ostream *os)
{
    *os << c.name;
}

class DebugChord : public ::testing::TestWithParam<ChordCase>
{
};

TEST_P(DebugChord, NeedsCtrlAltAndALowerCaseD)
{
    EXPECT_EQ(isDebugPanelChord(GetParam().key, GetParam().modifiers), GetParam().opens);
}

// Meta held as well does no harm, but Shift rules the chord out.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugChord,
    ::testing::Values(ChordCase{"CtrlAltD", Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, true},
                      ChordCase{"CtrlAltMetaD", Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, true},
                      ChordCase{"CtrlAltShiftD", Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false},
                      ChordCase{"CtrlD", Qt::Key_D, Qt::ControlModifier, false},
                      ChordCase{"AltD", Qt::Key_D, Qt::AltModifier, false},
                      ChordCase{"CtrlAltE", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, false}),
    [](const ::testing::TestParamInfo<ChordCase> &info) { return std::string(info.param.name); });

class KeyRecorder : public QWidget
{
public:
    int dPresses = 0;

protected:
    // QTest also presses the modifier keys themselves; only the letter matters here.
    void keyPressEvent(QKeyEvent *event) override { dPresses += event->key() == Qt::Key_D; }
};

TEST(DebugKeyFilter, OpensThePanelAndSwallowsOnlyTheChord)
{
    Defaults settings;
    Library library{settings};
    HandedServices handed{library};
    DebugKeyFilter filter(HandedServices::navigator());
    // Installed on the application, the filter sees a key event before the widget does, which is
    // what lets it swallow one.
    qApp->installEventFilter(&filter);
    KeyRecorder focused;
    focused.show();

    // Shift too many, then Alt missing: both presses must reach the widget, hence the count of 2.
    // Events are processed before the window is checked, so a panel queued by mistake would be
    // caught.
    QTest::keyClick(&focused, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(&focused, Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(focused.dPresses, 2);
    EXPECT_EQ(DebugWindowController::shared().window(), nullptr);

    QTest::keyClick(&focused, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    // Still 2, because the filter kept this press from the widget.
    EXPECT_EQ(focused.dPresses, 2);
    // The panel opens once control is back in the event loop, not inside the key handler.
    EXPECT_EQ(DebugWindowController::shared().window(), nullptr);
    QCoreApplication::processEvents();
    QWidget *panel = DebugWindowController::shared().window();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    qApp->removeEventFilter(&filter);
}

} // namespace
