#!/usr/bin/env python3
"""The settings-key check passes a tree that names keys only in Defaults and fails one that spells
a key, or a member of a key family, elsewhere, naming the file, the line and the key; comments
and Defaults itself are left alone."""
import sys

from check_tree import passed, refused, report, run, tree


TABLE = """constexpr KeyRow keyTable[] = {
    {Key::HelpOpenedFromError, "helpOpenedFromError", flagFallback(false)},
    {Key::ProxyPreset, "proxyPreset%1", textFallback("")},
    {Key::CachedToolVersion, "cached_%1_version", textFallback("")},
};
"""


def main():
    clean = {
        "src/core/base/Defaults.cpp": TABLE,
        "src/core/base/Defaults.h": 'enum class Key { HelpOpenedFromError };\n',
        "src/ui/help/Help.cpp": '// removes "helpOpenedFromError" as it is built\n'
                                'defaults.remove(Defaults::Key::HelpOpenedFromError);\n'
                                'QString url = QStringLiteral("https://example.com/help"); // "proxyPreset1"\n'
                                "/* \"cached_ffmpeg_version\" */ char c = '\"';\n"
                                'QString other = QStringLiteral("cachedThumbnails");\n',
        "tests/core/base/DefaultsTest.cpp": '{Key::ProxyPreset, "2", "proxyPreset2"},\n',
    }
    failures = passed(run("check-settings-keys.py", tree(clean)), "a tree that names keys only in Defaults")

    planted = dict(clean)
    planted["src/ui/main/Tour.cpp"] = ('\nif (key == QLatin1String("helpOpenedFromError"))\n'
                                       '    d.value(QStringLiteral("proxyPreset%1").arg(n));\n')
    planted["bench/ToolBench.cpp"] = 'read(QStringLiteral("cached_yt-dlp_version"));\nread("proxyPreset");\n'
    failures += refused(run("check-settings-keys.py", tree(planted)), "a key spelled outside Defaults",
                        ('src/ui/main/Tour.cpp:2: "helpOpenedFromError" spells the settings key "helpOpenedFromError"',
                         'src/ui/main/Tour.cpp:3: "proxyPreset%1"',
                         'bench/ToolBench.cpp:1: "cached_yt-dlp_version" spells the settings key "cached_%1_version"',
                         'bench/ToolBench.cpp:2: "proxyPreset"'))

    moved = dict(clean)
    moved["src/core/base/Defaults.cpp"] = "// the table went elsewhere\n"
    result = run("check-settings-keys.py", tree(moved))
    if result.returncode == 0 or "no key table found" not in result.stderr:
        failures.append("a Defaults without its key table passed:\n" + result.stderr)

    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
