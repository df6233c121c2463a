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
