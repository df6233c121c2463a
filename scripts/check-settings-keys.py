#!/usr/bin/env python3
"""Fails when a settings key's stored name is spelled as a string literal outside Defaults.

Defaults (src/core/base/Defaults.cpp) names every key once, in its key table; everything else
reads and writes a key through its typed accessor or Defaults::Key. The check takes the names
from that table and looks at the string literals (not the comments) of every source file in
src/ and bench/. A key family such as "proxyPreset%1" also matches its spelled-out members
("proxyPreset2") and its bare prefix ("proxyPreset"). Tests are not checked: they pin the names
on disk and write older stores by name.

    python3 scripts/check-settings-keys.py [--root DIR]
"""
import os
import re
import sys

import source_check

TABLE = "src/core/base/Defaults.cpp"
OWNERS = ("src/core/base/Defaults.h", "src/core/base/Defaults.cpp")
SCANNED = ("src", "bench")

ROW = re.compile(r'\{\s*Key::(\w+)\s*,\s*"([^"]+)"')


def keys(root):
    with open(os.path.join(root, TABLE), encoding="utf-8") as text:
        return ROW.findall(text.read())


def matcher(name):
    """A test for one key's name; a family's "%1" stands for any argument."""
    if "%1" not in name:
        return lambda literal: literal == name
    prefix, suffix = name.split("%1", 1)
    member = re.compile(re.escape(prefix) + ".*" + re.escape(suffix) + r"\Z", re.DOTALL)
    return lambda literal: (literal == prefix and prefix != "") or (prefix != "" and member.match(literal))


def literals(source):
    """Yields (line, text) for each string literal."""
    return ((line, text) for line, kind, text in source_check.pieces(source) if kind == "string")


def violations(root):
    table = keys(root)
    if not table:
        return [f"{TABLE}: no key table found"]
    tests = [(key, name, matcher(name)) for key, name in table]
    found = []
    for top in SCANNED:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for file_name in sorted(names):
                if not file_name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, file_name), root)
                if path in OWNERS:
                    continue
                with open(os.path.join(root, path), encoding="utf-8") as text:
                    source = text.read()
                for number, literal in literals(source):
                    for key, name, matches in tests:
                        if matches(literal):
                            found.append(f'{path}:{number}: "{literal}" spells the settings key '
                                         f'"{name}"; use Defaults::Key::{key} or its accessor')
    return found


def main():
    return source_check.main(__doc__.splitlines()[0], violations,
                             "settings keys: every key is named only in Defaults",
                             lambda count: f"settings keys: {count} key name(s) spelled outside Defaults")


if __name__ == "__main__":
    sys.exit(main())
