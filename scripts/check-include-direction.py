#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder above its own.

The folders are listed from the bottom layer up; a file may include from its own folder and
from folders listed before it. Every project header is named by its path from src/
("core/history/HistoryFilter.h", "ui/history/HistoryListModel.h"), so that an include says which
layer it reaches; one named from the including file's folder fails too. A header that is not
found in the tree (Qt, the standard library, generated moc files) is not checked.

    python3 scripts/check-include-direction.py [--root DIR]
"""
import os
import re
import sys

import source_check

# Bottom layer first. A folder inside a listed folder belongs to it unless it is listed itself.
LAYERS = [
    "src/core/base",
    "src/core/records",
    "src/core/tools",
    "src/core/media",
    "src/core/attribution",
    "src/core/download",
    "src/core/history",
    "src/core/timeline",
    "src/core/report",
    "src/core/sources",
    "src/core/adoption",
    "src/core/stats",
    "src/core/libraryfolder",
    "src/core/support",
    "src/platform",
    # The main window's rules hold no widgets, so they may not reach the controls.
    "src/ui/main/rules",
    "src/ui/widgets",
    # The web view module, loaded on demand: it sees only the interface it implements.
    "src/ui/webview",
    "src/ui/shell",
    "src/ui/playlist",
    "src/ui/help",
    "src/ui/settings",
    "src/ui/stats",
    "src/ui/debug",
    "src/ui/adoption",
    "src/ui/report",
    "src/ui/history",
    "src/ui/main",
    "src/app",
]

# Where the build looks for a quoted include, after the including file's own folder.
INCLUDE_ROOTS = ["src"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best = None
    for index, layer in enumerate(LAYERS):
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(LAYERS[best]):
                best = index
    return best


def resolve(root, source, name):
    """The header an include reaches, and whether it was named from src/."""
    candidates = [(os.path.join(os.path.dirname(source), name), False)]
    candidates += [(os.path.join(base, name), True) for base in INCLUDE_ROOTS]
    for candidate, from_root in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate, from_root or candidate == os.path.normpath(os.path.join("src", name))
    return None, False


def violations(root):
    found = []
    for folder, _, names in os.walk(os.path.join(root, "src")):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            source = os.path.relpath(os.path.join(folder, name), root)
            own = layer_of(source)
            if own is None:
                found.append(f"{source}: its folder is in no layer; add it to LAYERS")
                continue
            with open(os.path.join(root, source), encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target, from_root = resolve(root, source, match.group(1))
                    if target is None:
                        continue
                    if not from_root:
                        found.append(f"{source}:{number}: names {target} from its own folder; "
                                     f"write \"{os.path.relpath(target, 'src')}\"")
                        continue
                    theirs = layer_of(target)
                    if theirs is not None and theirs > own:
                        found.append(f"{source}:{number}: includes {target}, "
                                     f"but {LAYERS[theirs]} lies above {LAYERS[own]}")
    return found


def main():
    return source_check.main(__doc__.splitlines()[0], violations,
                             "include direction: every include points down",
                             lambda count: f"include direction: {count} include(s) run back up")


if __name__ == "__main__":
    sys.exit(main())
