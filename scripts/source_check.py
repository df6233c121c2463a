"""The command line the source checks share: an optional --root (the checkout by default), the
findings on stderr and an exit status of 1 when there are any."""
import argparse
import os
import sys


def main(description, violations, passed, failed):
    """Runs violations(root); failed(count) and passed are the closing lines."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    arguments = parser.parse_args()
    found = violations(os.path.abspath(arguments.root))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(failed(len(found)), file=sys.stderr)
        return 1
    print(passed)
    return 0


def pieces(source):
    """Yields (line, kind, text) for the C++ source's code ("code") and string literals ("string"),
    in order, leaving out comments and character literals; line is where the piece starts."""
    i, line, n = 0, 1, len(source)
    code_start, code_line = 0, 1

    def code(end):
        return (code_line, "code", source[code_start:end]) if end > code_start else None

    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
            continue
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
            skipped = None
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            skipped = None
        elif c == "R" and source.startswith('R"', i) and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")):
            open_paren = source.find("(", i + 2)
            close = ")" + source[i + 2:open_paren] + '"'
            stop = source.find(close, open_paren + 1)
            stop = n if stop < 0 else stop
            skipped = source[open_paren + 1:stop]
            end = stop + len(close)
        elif c in "\"'":
            j = i + 1
            while j < n and source[j] != c:
                if source[j] == "\\":
                    j += 1
                elif source[j] == "\n":
                    break
                j += 1
            skipped = source[i + 1:j] if c == '"' else None
            end = j + 1
        else:
            i += 1
            continue
        before = code(i)
        if before:
            yield before
        if skipped is not None:
            yield line, "string", skipped
        line += source.count("\n", i, min(end, n))
        i = end
        code_start, code_line = i, line
    rest = code(n)
    if rest:
        yield rest
