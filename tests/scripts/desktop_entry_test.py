#!/usr/bin/env python3
"""The installed desktop entry starts the program by its absolute path, so the corvantis: handler
works before the user's PATH holds the install folder. A path with blanks, quotes, dollar or
percent signs comes back whole when the Exec line is read as the desktop entry rules read it, and
a plain path is written bare, so that the real xdg-open (which takes the line's first word as it
stands) and gio both hand a corvantis: address to the program. The program here is a stand-in
script that records its arguments; the openers see only a private home and private XDG folders,
and every process they start is reaped before the test ends."""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
ADDRESS = "corvantis://download?url=https%3A%2F%2Fexample.com%2Fwatch%3Fv%3Dabc%26t%3D1"
PR_SET_CHILD_SUBREAPER = 36
# Guards against an opener that hangs; nothing waits for them to pass.
DEADLINE_S = 60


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


def write_entry(cmake, program, out):
    subprocess.run([cmake, "-DTEMPLATE=" + os.path.join(RESOURCES, "corvantis.desktop.in"),
                    "-DOUTPUT=" + out, "-DPROGRAM=" + program,
                    "-P", os.path.join(RESOURCES, "WriteDesktopEntry.cmake")], check=True)
    with open(out, encoding="utf-8") as entry:
        return entry.read().splitlines()


def check_reading(cmake):
    failures = []
    for program, bare in [("/home/ada/.local/bin/corvantis", True),
                          ("/home/ada/apps[2]/corvantis", True),
                          ("/home/a b/corvantis", False),
                          ('/home/a b/My "Apps" $HOME `x` 100%/back\\slash/corvantis', False),
                          ("/opt/it's/corvantis", False)]:
        with tempfile.TemporaryDirectory() as folder:
            lines = write_entry(cmake, program, os.path.join(folder, "corvantis.desktop"))
        execs = [line[len("Exec="):] for line in lines if line.startswith("Exec=")]
        if len(execs) != 1:
            failures.append("%s: %d Exec lines" % (program, len(execs)))
            continue
        words = unquote_exec(execs[0])
        if words != [program, "%u"]:
            failures.append("%s: Exec=%s reads as %r" % (program, execs[0], words))
        if bare != (not execs[0].startswith('"')):
            failures.append("%s: Exec=%s should %sbe quoted" % (program, execs[0], "not " if bare else ""))
        if "MimeType=x-scheme-handler/corvantis;" not in lines:
            failures.append("%s: the address handler is missing" % program)
    return failures


def children():
    """The processes whose parent is this one: as the subreaper, the orphans of what it started."""
    me = str(os.getpid())
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[1] == me:
            found.append(int(name))
    return found


class _Late(Exception):
    pass


def _late(signum, frame):
    raise _Late()


def reap_all(deadline):
    """Waits for every process the opener left behind; past the deadline they are ended."""
    previous = signal.signal(signal.SIGALRM, _late)
    signal.setitimer(signal.ITIMER_REAL, max(deadline - time.monotonic(), 0.001))
    try:
        while True:
            os.waitpid(-1, 0)
    except ChildProcessError:
        return True
    except _Late:
        for pid in children():
            os.kill(pid, signal.SIGKILL)
        while True:
            try:
                os.waitpid(-1, 0)
            except ChildProcessError:
                return False
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


def private_environment(root):
    folders = {name: os.path.join(root, name) for name in ("home", "data", "config", "system-data", "system-config")}
    for folder in folders.values():
        os.makedirs(folder, exist_ok=True)
    return {
        "HOME": folders["home"],
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "XDG_DATA_HOME": folders["data"],
        "XDG_CONFIG_HOME": folders["config"],
        "XDG_DATA_DIRS": folders["system-data"],
        "XDG_CONFIG_DIRS": folders["system-config"],
        # A window-manager desktop: a display, no desktop environment, no session bus, no browser.
        "DISPLAY": ":99999",
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus"),
        "GIO_USE_VFS": "local",
        "GSETTINGS_BACKEND": "memory",
        "LANG": "C.UTF-8",
    }


def check_opener(cmake, opener, folder_name):
    """Installs the entry over a stand-in program in a private data home, registers it as the
    corvantis: handler with xdg-mime, as an install does, and opens an address with `opener`."""
    with tempfile.TemporaryDirectory() as root:
        env = private_environment(root)
        record = os.path.join(root, "record")
        program_folder = os.path.join(root, folder_name)
        os.makedirs(program_folder)
        program = os.path.join(program_folder, "corvantis")
        with open(program, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s.part' && mv '%s.part' '%s'\n"
                         % (record, record, record))
        os.chmod(program, 0o755)
        applications = os.path.join(env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        write_entry(cmake, program, os.path.join(applications, "corvantis.desktop"))
        deadline = time.monotonic() + DEADLINE_S
        registered = subprocess.run(["xdg-mime", "default", "corvantis.desktop", "x-scheme-handler/corvantis"],
                                    env=env, capture_output=True, text=True, timeout=DEADLINE_S)
        if registered.returncode != 0:
            return ["xdg-mime default: exit %d: %s" % (registered.returncode, registered.stderr.strip())]
        command = {"xdg-open": ["xdg-open", ADDRESS], "gio": ["gio", "open", ADDRESS]}[opener]
        run = subprocess.run(command, env=env, capture_output=True, text=True, timeout=DEADLINE_S)
        failures = []
        if run.returncode != 0:
            failures.append("%s from %s: exit %d: %s" % (opener, folder_name, run.returncode,
                                                         (run.stderr or run.stdout).strip()))
        # gio hands the address over and returns; the program it started records it on its own
        # time, and has done so once every process the opener left behind has been reaped.
        if not reap_all(deadline):
            failures.append("%s from %s: a process it started was still running" % (opener, folder_name))
        if run.returncode == 0:
            try:
                with open(record, encoding="utf-8") as got:
                    arguments = got.read().splitlines()
            except OSError:
                arguments = None
            if arguments != [ADDRESS]:
                failures.append("%s from %s: the program got %r" % (opener, folder_name, arguments))
        return failures


def main(cmake):
    failures = check_reading(cmake)
    missing = [tool for tool in ("xdg-open", "xdg-mime", "gio") if not shutil.which(tool)]
    if missing:
        failures.append("not installed: %s (scripts/setup.sh installs them)" % ", ".join(missing))
    else:
        # Every process the openers start and leave behind becomes this one's child, to be reaped.
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            failures.append("cannot adopt the openers' processes: errno %d" % ctypes.get_errno())
        else:
            failures += check_opener(cmake, "xdg-open", "bin")
            failures += check_opener(cmake, "gio", "bin")
            # xdg-open cannot start a program whose path needs quoting; gio reads the quotes.
            failures += check_opener(cmake, "gio", "My Apps $HOME")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "cmake"))
