"""What the tests of the source checks share: a throw-away tree of files, a run of a check
against it, and the closing report."""
import os
import subprocess
import sys
import tempfile

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write(text)
    return root


def run(check, root):
    return subprocess.run([sys.executable, os.path.join(SCRIPTS, check), "--root", root],
                          capture_output=True, text=True)


def passed(result, what):
    """The failures of a run that had to pass: none, or one naming `what`."""
    return [] if result.returncode == 0 else [f"{what} failed:\n{result.stderr}"]


def refused(result, what, expected):
    """The failures of a run that had to fail and report each of the `expected` lines."""
    failures = [f"{what} passed"] if result.returncode == 0 else []
    return failures + [f"the report lacks '{line}':\n{result.stderr}" for line in expected
                       if line not in result.stderr]


def report(failures):
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0
