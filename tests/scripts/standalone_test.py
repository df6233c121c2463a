#!/usr/bin/env python3
"""The standalone check passes a tree whose files include what they use and fails one where a
header or a source leans on a header that only the target's prelude (a precompiled header) or a
neighbour brings, naming each; a result it remembered does not hide a header broken since."""
import json
import os
import subprocess
import sys

from check_tree import SCRIPTS, passed, refused, report, tree

GOOD = {
    "src/a/Text.h": "#pragma once\n#include <string>\nstd::string text();\n",
    "src/a/Text.cpp": '#include "a/Text.h"\nstd::string text() { return "x"; }\n',
    "src/a/Words.cpp": '#include "a/Text.h"\n#include <vector>\nstd::vector<std::string> words;\n',
    # The prelude that a build without batches precompiles and forces into every source.
    "build/prelude.h": "#include <vector>\n#include <map>\n",
}


def commands(root):
    build = os.path.join(root, "build")
    entries = []
    for source in ("src/a/Text.cpp", "src/a/Words.cpp"):
        path = os.path.join(root, source)
        entries.append({"directory": build, "file": path,
                        "arguments": ["clang++-14", "-std=c++20", "-I" + os.path.join(root, "src"),
                                      "-Xclang", "-include", "-Xclang",
                                      os.path.join(build, "prelude.h"), "-o", "x.o", "-c", path]})
    with open(os.path.join(build, "compile_commands.json"), "w") as out:
        json.dump(entries, out)
    return os.path.join(build, "compile_commands.json")


def check(root, cache):
    return subprocess.run([sys.executable, os.path.join(SCRIPTS, "check-standalone.py"), "--root", root,
                           "--compile-commands", commands(root), "--jobs", "2"],
                          capture_output=True, text=True, env=dict(os.environ, XDG_CACHE_HOME=cache))


def main():
    failures = []
    cache = tree({})
    root = tree(GOOD)
    failures += passed(check(root, cache), "a tree whose files include what they use")

    leaning = dict(GOOD)
    leaning["src/a/Leaning.h"] = "#pragma once\nstd::string leaning();\n"
    leaning["src/a/Words.cpp"] = '#include "a/Text.h"\nstd::map<int, std::string> words;\n'
    failures += refused(check(tree(leaning), cache), "files that lean on the prelude and on a neighbour",
                        ("src/a/Leaning.h: does not compile on its own",
                         "src/a/Words.cpp: does not compile on its own"))

    # The passing tree again, from the results it left, then with its header broken.
    with open(os.path.join(root, "src/a/Text.h"), "w") as out:
        out.write("#pragma once\nstd::string text();\n")
    result = check(root, cache)
    # Its own source, which includes it first, compiles it alone and names it.
    if result.returncode == 0 or "src/a/Text.h:2:1: error" not in result.stderr:
        failures.append("a remembered pass hid a header broken since:\n" + result.stderr)

    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
