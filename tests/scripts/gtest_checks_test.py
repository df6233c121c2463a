#!/usr/bin/env python3
"""The test-check scan passes a tree whose tests check through GoogleTest and drive events through
Qt Test's helpers, and fails one with a Qt Test check macro in a test's code, naming the file, the
line and the macro; comments and string literals are left alone."""
import sys

from check_tree import passed, refused, report, run, tree


def main():
    clean = {
        "tests/ui/PaneTest.cpp": ('// QVERIFY here would report to nobody\n'
                                  'QTest::mouseClick(button, Qt::LeftButton);\n'
                                  'QTest::keyClick(field, Qt::Key_A);\n'
                                  'QSignalSpy spy(&model, &Model::changed);\n'
                                  'ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));\n'
                                  'const char *text = "QCOMPARE(a, b)";\n'),
        "src/ui/Pane.cpp": 'QVERIFY(true); // outside the tests, not scanned\n',
    }
    failures = passed(run("check-gtest-checks.py", tree(clean)), "a tree whose tests check through GoogleTest")

    planted = dict(clean)
    planted["tests/ui/OtherTest.cpp"] = ('TEST(Other, Waits)\n{\n'
                                         '    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);\n'
                                         '    /* fine */ QCOMPARE(a, b);\n}\n')
    planted["tests/support/Helper.h"] = 'inline void check() { QVERIFY2(ok, "why"); }\n'
    failures += refused(run("check-gtest-checks.py", tree(planted)), "a Qt Test check macro in a test",
                        ("tests/ui/OtherTest.cpp:3: QTRY_VERIFY_WITH_TIMEOUT",
                         "tests/ui/OtherTest.cpp:4: QCOMPARE",
                         "tests/support/Helper.h:1: QVERIFY2"))

    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
