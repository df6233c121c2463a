#!/usr/bin/env python3
"""Runs Qt's moc for CMake's AUTOMOC, keeping its outputs in a cache shared by every clone.

AUTOMOC runs moc again for every header in a fresh build folder, and moc reads every header a
header includes to expand macros: the window library alone costs minutes of CPU time, although
CI has just built the same sources. This wrapper keys moc's output on its arguments (with the
clone's own folders written as placeholders), the header and moc itself; an entry is reused when
every file moc read for it (its dependency file) is unchanged. Like the compiler cache, a hit
writes exactly what moc would have written.

moc is given only the include folders it needs for macros (the project's and Qt's): following
the C++ library's headers changes none of its output and costs two thirds of its time.

Usage (set as Qt6::moc's location): moc_cache.py <moc> <source root> <build root> <moc args...>
The cache folder is $CORVANTIS_MOC_CACHE, else $XDG_CACHE_HOME/corvantis-moc or ~/.cache/corvantis-moc.
"""
import hashlib
import json
import os
import sys

SYSTEM_INCLUDES = ('/usr/include', '/usr/local/include', '/usr/include/x86_64-linux-gnu')
MAX_ENTRIES = 4000


def is_system_include(path):
    """The compiler's own folders, which AUTOMOC passes on for completeness."""
    path = path.rstrip('/')
    return (path in SYSTEM_INCLUDES or path.startswith('/usr/include/c++/')
            or '/c++/' in path and path.startswith('/usr/include/')
            or path.startswith('/usr/lib/llvm-') or path.startswith('/usr/lib/gcc/'))


def lean_arguments(args):
    out = []
    for arg in args:
        if arg.startswith('-I') and is_system_include(arg[2:]):
            continue
        out.append(arg)
    return out


def cache_folder():
    folder = os.environ.get('CORVANTIS_MOC_CACHE')
    if not folder:
        base = os.environ.get('XDG_CACHE_HOME') or os.path.join(os.path.expanduser('~'), '.cache')
        folder = os.path.join(base, 'corvantis-moc')
    return folder


class Roots:
    """Replaces this clone's folders by placeholders and back (the build folder first: it may lie
    inside the source folder)."""

    def __init__(self, source, build):
        self.pairs = [(os.path.abspath(build), "@BUILD@"), (os.path.abspath(source), "@SOURCE@")]

    def neutral(self, text):
        for path, mark in self.pairs:
            text = text.replace(path, mark)
        return text

    def local(self, text):
        for path, mark in self.pairs:
            text = text.replace(mark, path)
        return text


def option_value(args, name):
    for index, arg in enumerate(args):
        if arg == name and index + 1 < len(args):
            return args[index + 1]
        if arg.startswith(name) and len(arg) > len(name) and name != '-o':
            return arg[len(name):].lstrip('=')
        if name == '-o' and arg.startswith('-o') and len(arg) > 2:
            return arg[2:]
    return None


def digest_file(path):
    try:
        with open(path, 'rb') as stream:
            return hashlib.sha256(stream.read()).hexdigest()
    except OSError:
        return None


def fingerprint(path, roots):
    """A project file by its content; a system header (Qt's) by its size and time, which only a
    package update changes: hashing some four hundred headers would cost a hit most of its time."""
    if roots.neutral(path).startswith('@'):
        return digest_file(path)
    try:
        info = os.stat(path)
    except OSError:
        return None
    return 'stat:%d:%d' % (info.st_size, info.st_mtime_ns)


def parse_dep_file(text):
    """The files a Make-style dependency file lists after its rule's colon."""
    body = text.replace('\\\n', ' ')
    _, _, deps = body.partition(': ')
    files, current, escaped = [], '', False
    for char in deps:
        if escaped:
            current += char
            escaped = False
        elif char == '\\':
            escaped = True
        elif char.isspace():
            if current:
                files.append(current)
            current = ''
        else:
            current += char
    if current:
        files.append(current)
    return files


def write_atomically(path, data):
    folder = os.path.dirname(path) or '.'
    os.makedirs(folder, exist_ok=True)
    temporary = '%s.%d.tmp' % (path, os.getpid())
    with open(temporary, 'wb') as stream:
        stream.write(data)
    os.replace(temporary, path)


def run_moc(command):
    import subprocess  # only on a miss: its import is a good part of a hit's time
    return subprocess.call(command)


def trim(folder):
    entries = [os.path.join(folder, name) for name in os.listdir(folder) if name.endswith('.json')]
    if len(entries) <= MAX_ENTRIES:
        return
    entries.sort(key=lambda path: os.stat(path).st_mtime)
    for path in entries[:len(entries) - MAX_ENTRIES]:
        try:
            os.remove(path)
        except OSError:
            pass


def main(argv):
    moc, source, build, args = argv[1], argv[2], argv[3], lean_arguments(argv[4:])
    output = option_value(args, '-o')
    wants_dep = '--output-dep-file' in args
    dep_path = option_value(args, '--dep-file-path') or (output + '.d' if output else None)
    header = args[-1] if args and not args[-1].startswith('-') else None
    if not output or not header or option_value(args, '--dep-file-path') is None and not wants_dep:
        return run_moc([moc] + args)
    # Relative dependency paths and a rule name of their own would need more care than they save.
    if option_value(args, '--dep-file-rule-name') is not None:
        return run_moc([moc] + args)

    roots = Roots(source, build)
    moc_stat = os.stat(moc)
    key_text = json.dumps({
        'moc': [os.path.realpath(moc), moc_stat.st_size, moc_stat.st_mtime_ns],
        'args': [roots.neutral(arg) for arg in args],
        'header': digest_file(header),
        'prelude': digest_file(option_value(args, '--include') or header),
    })
    key = hashlib.sha256(key_text.encode()).hexdigest()
    folder = cache_folder()
    entry = os.path.join(folder, key + '.json')

    try:
        with open(entry) as stream:
            record = json.load(stream)
        if all(fingerprint(roots.local(path), roots) == digest
               for path, digest in record['deps'].items()):
            write_atomically(output, roots.local(record['output']).encode('utf-8'))
            if wants_dep:
                write_atomically(dep_path, roots.local(record['dependencies']).encode('utf-8'))
            os.utime(entry)
            return 0
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        pass

    status = run_moc([moc] + args)
    if status != 0 or not wants_dep:
        return status
    try:
        with open(output, 'rb') as stream:
            produced = stream.read().decode('utf-8')
        with open(dep_path, 'rb') as stream:
            dependencies = stream.read().decode('utf-8')
        deps = {}
        for path in parse_dep_file(dependencies):
            digest = fingerprint(path, roots)
            if digest is None:
                return status
            deps[roots.neutral(path)] = digest
        # One file per entry, replaced whole, so that parallel builds never mix two entries.
        record = {'deps': deps, 'output': roots.neutral(produced),
                  'dependencies': roots.neutral(dependencies)}
        write_atomically(entry, json.dumps(record).encode('utf-8'))
        trim(folder)
    except (OSError, UnicodeDecodeError):
        pass  # a cache that cannot be written is only slower
    return status


if __name__ == '__main__':
    sys.exit(main(sys.argv))
