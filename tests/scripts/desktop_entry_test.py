#!/usr/bin/env python3
"""The installed desktop entry starts the program by its absolute path, so the corvantis: handler
works before the user's PATH holds the install folder; a path with blanks, quotes, dollar or
percent signs comes back whole when the Exec line is read as the desktop entry rules read it."""
import os
import subprocess
import sys
import tempfile

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")


def unquote_exec(value):
    """The Exec value's words, as a desktop reads them: string escapes first, then quoting."""
    text = value.replace("\\\\", "\\")
    words, word, quoted, i = [], "", False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\" and i + 1 < len(text):
            word += text[i + 1]
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif c == " " and not quoted:
            words.append(word)
            word = ""
        else:
            word += c
        i += 1
    words.append(word)
    return [w.replace("%%", "%") if w != "%u" else w for w in words]


def main(cmake):
    failures = []
    for program in ["/home/ada/.local/bin/corvantis",
                    '/home/a b/My "Apps" $HOME `x` 100%/back\\slash/corvantis']:
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "corvantis.desktop")
            subprocess.run([cmake, "-DTEMPLATE=" + os.path.join(RESOURCES, "corvantis.desktop.in"),
                            "-DOUTPUT=" + out, "-DPROGRAM=" + program,
                            "-P", os.path.join(RESOURCES, "WriteDesktopEntry.cmake")], check=True)
            with open(out, encoding="utf-8") as entry:
                lines = entry.read().splitlines()
            execs = [line[len("Exec="):] for line in lines if line.startswith("Exec=")]
            if len(execs) != 1:
                failures.append("%s: %d Exec lines" % (program, len(execs)))
                continue
            words = unquote_exec(execs[0])
            if words != [program, "%u"]:
                failures.append("%s: Exec=%s reads as %r" % (program, execs[0], words))
            if "MimeType=x-scheme-handler/corvantis;" not in lines:
                failures.append("%s: the address handler is missing" % program)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "cmake"))
