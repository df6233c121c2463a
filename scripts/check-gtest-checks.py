#!/usr/bin/env python3
"""Fails when a test under tests/ uses a Qt Test check macro.

The suites run on GoogleTest, which never reads Qt Test's result: a QVERIFY, QCOMPARE or QTRY_*
inside a TEST reports its failure to nobody (and a failing one returns from the case, silently
skipping what follows), so the test passes whatever happens. Checks are EXPECT_*/ASSERT_*, and a
wait for an event is ASSERT_TRUE(waitFor(...)) from tests/support/WaitFor.h. Qt Test's helpers
that drive events (QTest::mouseClick, QTest::qWait, QSignalSpy) are fine. Comments and string
literals are not looked at.

    python3 scripts/check-gtest-checks.py [--root DIR]
"""
import os
import re
import sys

import source_check

SCANNED = "tests"

MACRO = re.compile(r"\b(QTRY_\w+|QVERIFY\w*|QCOMPARE\w*|QFAIL|QSKIP|QEXPECT_FAIL|QFETCH\w*|QWARN|QTEST(?:_\w+)?"
                   r"|QBENCHMARK\w*|QFINDTESTDATA)\b")

REPLACEMENT = {
    "QTRY": "ASSERT_TRUE(waitFor(...))",
    "QVERIFY": "EXPECT_TRUE/ASSERT_TRUE",
    "QCOMPARE": "EXPECT_EQ/ASSERT_EQ",
    "QFAIL": "ADD_FAILURE()/FAIL()",
    "QSKIP": "GTEST_SKIP()",
}


def advice(macro):
    for prefix, instead in REPLACEMENT.items():
        if macro.startswith(prefix):
            return instead
    return "GoogleTest's own form"


def violations(root):
    found = []
    for folder, _, names in os.walk(os.path.join(root, SCANNED)):
        for file_name in sorted(names):
            if not file_name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, file_name), root)
            with open(os.path.join(root, path), encoding="utf-8") as text:
                source = text.read()
            for line, kind, text in source_check.pieces(source):
                if kind != "code":
                    continue
                for match in MACRO.finditer(text):
                    number = line + text.count("\n", 0, match.start())
                    found.append(f"{path}:{number}: {match.group(1)} reports to Qt Test, which no GoogleTest "
                                 f"suite reads, so it can never fail the test; use {advice(match.group(1))}")
    return sorted(found)


def main():
    return source_check.main(__doc__.splitlines()[0], violations,
                             "test checks: every check in tests/ is GoogleTest's",
                             lambda count: f"test checks: {count} Qt Test check(s) that cannot fail a GoogleTest test")


if __name__ == "__main__":
    sys.exit(main())
