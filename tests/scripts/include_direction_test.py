#!/usr/bin/env python3
"""The include-direction check passes a tree whose includes point down and fails one that
plants an include running back up, naming the file, the line and both folders, or one that names
a header from its own folder instead of from src/."""
import sys

from check_tree import passed, refused, report, run, tree


def main():
    down = {
        "src/core/base/Paths.h": "#pragma once\n",
        "src/core/records/Library.h": '#include "core/base/Paths.h"\n#include <QString>\n',
        "src/core/records/Library.cpp": '#include "core/records/Library.h"\n',
        "src/ui/main/MainWindow.cpp": '#include "core/records/Library.h"\n#include "ui/widgets/MainStyle.h"\n',
        "src/ui/widgets/MainStyle.h": "#pragma once\n",
    }
    failures = passed(run("check-include-direction.py", tree(down)), "a tree whose includes point down")

    planted = dict(down)
    planted["src/core/base/Paths.h"] = '#pragma once\n#include "core/records/Library.h"\n'
    planted["src/ui/main/rules/TourState.h"] = '#include "ui/widgets/MainStyle.h"\n'
    failures += refused(run("check-include-direction.py", tree(planted)), "a planted back-pointing include",
                        ("src/core/base/Paths.h:2: includes src/core/records/Library.h",
                         "src/ui/main/rules/TourState.h:1: includes src/ui/widgets/MainStyle.h"))

    unlisted = dict(down)
    unlisted["src/core/newfolder/Thing.cpp"] = '#include "core/base/Paths.h"\n'
    result = run("check-include-direction.py", tree(unlisted))
    if result.returncode == 0 or "src/core/newfolder/Thing.cpp: its folder is in no layer" not in result.stderr:
        failures.append("a folder missing from the layer list passed:\n" + result.stderr)

    # A header named from the including file's folder hides which layer it reaches.
    local = dict(down)
    local["src/core/records/Library.cpp"] = '#include "Library.h"\n'
    result = run("check-include-direction.py", tree(local))
    expected = 'src/core/records/Library.cpp:1: names src/core/records/Library.h from its own folder'
    if result.returncode == 0 or expected not in result.stderr:
        failures.append("a header named from its own folder passed:\n" + result.stderr)

    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
