#!/usr/bin/env python3
"""Fails when a source or a header does not compile on its own.

The unity batches and the precompiled headers of a normal build hand every file the headers its
neighbours or its target's prelude include; a file that leans on them breaks the build without
batches and whoever moves it. Every source is compiled here with its own flags but without the
precompiled headers, and every header alone in a source of one line (unless its own source
includes it first, which compiles it alone already), with clang's syntax-only pass (no code is
generated). The flags come from a build folder configured without batches (by default
build-standalone/ in the checkout, configured and its moc outputs made on the way); only the moc
step is run there, never the build.

A file that passed keeps its result in ~/.cache/corvantis-standalone until it, a header it reaches
or its flags change, as a compiler cache would: a run after a small change checks only the files
that the change reaches.

    python3 scripts/check-standalone.py [--root DIR] [--build DIR] [--jobs N]
    python3 scripts/check-standalone.py --root DIR --compile-commands FILE
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# The folders whose files are checked, below the checkout.
CHECKED = ("src", "tests", "bench", "fuzz")
HEADER_SUFFIXES = (".h", ".hpp")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")
COMPILER = "clang++-14"
# The same result cache key for one file's check in every clone, and a new key when the checking
# itself changes.
CACHE_VERSION = "1"


def configure(root, build):
    """A build folder without batches and its compile commands."""
    environment = dict(os.environ, CC="clang-14", CXX=COMPILER)
    subprocess.run(
        ["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DCORVANTIS_UNITY=OFF", "-DCORVANTIS_USE_CCACHE=OFF", "-DCORVANTIS_FUZZ=ON",
         "-DCORVANTIS_BENCH=ON", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
         # moc alone, without first building what each target links.
         "-DCMAKE_AUTOGEN_ORIGIN_DEPENDS=OFF"],
        check=True, env=environment, stdout=subprocess.DEVNULL)
    return os.path.join(build, "compile_commands.json")


def flags_of(entry):
    """An entry's compiler arguments without its compiler, source, output and precompiled headers."""
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # A launcher (a compiler cache) stands before the compiler.
    start = next((i for i, a in enumerate(arguments) if os.path.basename(a).startswith("clang++")
                  or os.path.basename(a) in ("c++", "g++")), 0)
    arguments = arguments[start + 1:]
    kept = []
    skip = 0
    for index, argument in enumerate(arguments):
        if skip:
            skip -= 1
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
        elif argument in ("-c", "-MD", "-MMD", "--") or argument == entry["file"]:
            pass
        elif argument == "-Xclang" and index + 1 < len(arguments) and \
                arguments[index + 1] in ("-include-pch", "-include"):
            skip = 3  # -Xclang -include-pch -Xclang <file>
        elif argument == "-include" or argument == "-include-pch":
            skip = 1
        else:
            kept.append(argument)
    return kept


OWN_MOC = re.compile(r'^\s*#\s*include\s+"([^"/]+\.moc)"', re.MULTILINE)


def with_own_moc(path, flags, build):
    """The flags for a source that includes the moc output of its own classes ("Name.moc"),
    which moc writes here: the build's moc step would first build everything the target links."""
    with open(path, errors="replace") as stream:
        included = OWN_MOC.findall(stream.read())
    if not included:
        return flags
    folder = os.path.join(build, "standalone-moc", hashlib.sha1(path.encode()).hexdigest()[:12])
    os.makedirs(folder, exist_ok=True)
    libexec = subprocess.run(["qtpaths6", "--query", "QT_HOST_LIBEXECS"], capture_output=True,
                             text=True).stdout.strip() or "/usr/lib/qt6/libexec"
    paths = [flag for flag in flags if flag.startswith(("-I", "-D"))]
    paths += [flags[i] + flags[i + 1] for i, flag in enumerate(flags[:-1]) if flag == "-isystem"]
    for name in included:
        subprocess.run([os.path.join(libexec, "moc")] + [p.replace("-isystem", "-I") for p in paths]
                       + [path, "-o", os.path.join(folder, name)], check=True)
    return flags + ["-I" + folder]


INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]')


def first_include(path):
    """The name of the first header `path` includes, as written."""
    with open(path, errors="replace") as stream:
        for line in stream:
            found = INCLUDE.match(line)
            if found:
                return found.group(1)
    return None


def source_path(entry):
    return os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))


def inside(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


def top_folder(path, root):
    return os.path.relpath(path, root).split(os.sep)[0]


def checks(root, build, commands, sources_in=CHECKED):
    """(name, source to compile, flags) for every header under the checked folders and every
    source under `sources_in`."""
    by_source = {}
    for entry in commands:
        path = source_path(entry)
        if inside(path, build) or not inside(path, root):
            continue
        relative = os.path.relpath(path, root)
        if relative.split(os.sep)[0] in CHECKED and path.endswith(SOURCE_SUFFIXES):
            by_source[path] = with_own_moc(path, flags_of(entry), build)
    found = [(os.path.relpath(path, root), path, flags) for path, flags in sorted(by_source.items())
             if top_folder(path, root) in sources_in]

    # A header takes the flags of its own source, else of a source beside it, else of the
    # nearest folder above with one.
    by_folder = {}
    for path, flags in sorted(by_source.items()):
        by_folder.setdefault(os.path.dirname(path), flags)
    headers_folder = os.path.join(build, "standalone-headers")
    src = os.path.join(root, "src")
    for top in CHECKED:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(HEADER_SUFFIXES):
                    continue
                header = os.path.join(folder, name)
                own_source = os.path.splitext(header)[0] + ".cpp"
                flags = by_source.get(own_source)
                # A source whose first include is its header compiles that header alone already.
                if flags is not None and top_folder(own_source, root) in sources_in and \
                        first_include(own_source) == os.path.relpath(header, src):
                    continue
                place = folder
                while flags is None and inside(place, root):
                    flags = by_folder.get(place)
                    place = os.path.dirname(place)
                if flags is None:
                    continue
                relative = os.path.relpath(header, root)
                one_line = os.path.join(headers_folder, relative + ".cpp")
                text = f'#include "{header}"\n'
                os.makedirs(os.path.dirname(one_line), exist_ok=True)
                if not os.path.exists(one_line) or open(one_line).read() != text:
                    with open(one_line, "w") as stream:
                        stream.write(text)
                found.append((relative, one_line, flags))
    return found


class Cache:
    """Passed checks, each under a key of its flags and file, with the hashes of what it read."""

    def __init__(self, folder, root, build):
        self.folder = folder
        self.root = root
        self.build = build
        self.hashes = {}
        os.makedirs(folder, exist_ok=True)
        # Another build of the compiler may accept what this one refused.
        compiler = shutil.which(COMPILER)
        self.compiler = self.digest(os.path.realpath(compiler)) if compiler else COMPILER

    def portable(self, text):
        # The build folder first: it may lie inside the checkout.
        return text.replace(self.build, "<build>").replace(self.root, "<root>")

    def local(self, text):
        return text.replace("<build>", self.build).replace("<root>", self.root)

    def digest(self, path):
        if path not in self.hashes:
            try:
                with open(path, "rb") as stream:
                    self.hashes[path] = hashlib.sha1(stream.read()).hexdigest()
            except OSError:
                self.hashes[path] = ""
        return self.hashes[path]

    def key(self, source, flags):
        text = "\0".join([CACHE_VERSION, self.compiler, self.portable(source)] +
                         [self.portable(flag) for flag in flags])
        return os.path.join(self.folder, hashlib.sha1(text.encode()).hexdigest())

    def passed(self, source, flags):
        try:
            with open(self.key(source, flags)) as stream:
                recorded = json.load(stream)
        except (OSError, ValueError):
            return False
        return all(self.digest(self.local(path)) == digest for path, digest in recorded)

    def remember(self, source, flags, dependencies):
        recorded = [[self.portable(path), self.digest(path)] for path in dependencies]
        fd, temporary = tempfile.mkstemp(dir=self.folder)
        with os.fdopen(fd, "w") as stream:
            json.dump(recorded, stream)
        os.replace(temporary, self.key(source, flags))


def dependencies(depfile):
    with open(depfile) as stream:
        text = stream.read().replace("\\\n", " ")
    _, _, listed = text.partition(": ")
    names = listed.replace("\\ ", "\0").split()
    return [os.path.normpath(name.replace("\0", " ")) for name in names]


def compile_alone(source, flags, cache):
    if cache and cache.passed(source, flags):
        return None
    fd, depfile = tempfile.mkstemp(suffix=".d")
    os.close(fd)
    try:
        result = subprocess.run([COMPILER] + flags + ["-fsyntax-only", "-MD", "-MF", depfile,
                                                      source],
                                capture_output=True, text=True)
        if result.returncode != 0:
            return result.stderr or result.stdout
        if cache:
            cache.remember(source, flags, dependencies(depfile))
        return None
    finally:
        os.unlink(depfile)


def first_errors(text, lines=6):
    errors = [line for line in text.splitlines() if "error" in line]
    return "\n".join("    " + line for line in (errors or text.splitlines())[:lines])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    checkout = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--root", default=checkout)
    parser.add_argument("--build", help="the build folder without batches (configured here)")
    parser.add_argument("--compile-commands", help="take the flags from this file; configure nothing")
    # The cores this process may run on: under taskset that is fewer than the machine has.
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)) or 2)
    parser.add_argument("--sources-in", nargs="+", choices=CHECKED, default=list(CHECKED),
                        help="check the sources of these folders only (headers: all folders)")
    parser.add_argument("--no-cache", action="store_true")
    arguments = parser.parse_args()
    root = os.path.realpath(arguments.root)
    if arguments.compile_commands:
        commands_file = os.path.realpath(arguments.compile_commands)
        build = os.path.dirname(commands_file)
    else:
        build = os.path.realpath(arguments.build or os.path.join(root, "build-standalone"))
        commands_file = configure(root, build)
    with open(commands_file) as stream:
        commands = json.load(stream)

    cache = None
    if not arguments.no_cache:
        home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        cache = Cache(os.path.join(home, "corvantis-standalone"), root, build)
    found = checks(root, build, commands, tuple(arguments.sources_in))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, arguments.jobs)) as pool:
        results = pool.map(lambda item: (item[0], compile_alone(item[1], item[2], cache)), found)
        for name, error in results:
            if error is not None:
                failed.append(name)
                print(f"{name}: does not compile on its own\n{first_errors(error)}", file=sys.stderr)
    if failed:
        print(f"check-standalone: {len(failed)} of {len(found)} files do not compile on their own",
              file=sys.stderr)
        return 1
    print(f"check-standalone: each of {len(found)} sources and headers compiles on its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
