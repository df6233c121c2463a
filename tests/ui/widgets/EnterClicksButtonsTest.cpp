/*
 * Sends Return and Enter to focused buttons while the event filter is installed on the
 * application, and counts the clicks. In a plain window the filter has to supply the click; in a
 * dialog, which handles these keys itself, it must not add a second.
 */
#include "WaitFor.h"

#include "ui/widgets/EnterClicksButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class EnterClicksButtonsTest : public ::testing::Test
{
protected:
    // On the application the filter sees each event before its receiver does. It is taken off
    // again so that later tests run without it.
    void SetUp() override { qApp->installEventFilter(&m_filter); }
    void TearDown() override { qApp->removeEventFilter(&m_filter); }

    // Shows `window`, gives `target` the keyboard and presses `key` there.
    static void press(QWidget &window, QWidget *target, Qt::Key key)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        target->setFocus();
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, key);
    }

    EnterClicksButtons m_filter;
};

TEST_F(EnterClicksButtonsTest, EnterPressesTheFocusedButtonOfAWindow)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *push = new QPushButton(QStringLiteral("download"), &window);
        auto *tool = new QToolButton(&window);
        tool->setFocusPolicy(Qt::StrongFocus);
        auto *box = new QCheckBox(QStringLiteral("remember"), &window);
        layout->addWidget(push);
        layout->addWidget(tool);
        layout->addWidget(box);
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{push, tool}) {
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            press(window, button, key);
            // wait() counts only a signal that arrives while it runs, so the click has to come
            // later from the event loop, not from within the key press.
            EXPECT_TRUE(clicked.wait(kEventLimitMs)) << key;
            EXPECT_EQ(clicked.count(), 1);
        }
        // A check box is the space bar's.
        press(window, box, key);
        EXPECT_FALSE(box->isChecked());
    }
}

TEST_F(EnterClicksButtonsTest, ADialogsOwnEnterHandlingPressesItsFocusedButtonOnce)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *cancel = new QPushButton(QStringLiteral("cancel"), &dialog);
    auto *save = new QPushButton(QStringLiteral("save"), &dialog);
    // The default button is the other one, so a click on `save` would mean that focus was ignored.
    save->setDefault(true);
    layout->addWidget(cancel);
    layout->addWidget(save);
    QSignalSpy cancelled(cancel, &QPushButton::clicked);
    QSignalSpy saved(save, &QPushButton::clicked);
    press(dialog, cancel, Qt::Key_Return);
    // Counted without waiting: the dialog clicks during the key press.
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(saved.count(), 0);
    // Not pressed a second time on a timer either.
    EXPECT_FALSE(cancel->isDown());
}

} // namespace
