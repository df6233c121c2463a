#!/usr/bin/env python3
"""The file-name analysis in plain Python, the yardstick for FilenameAnalysisBench.

Reads one name a line, applies the same two id patterns and the same token filter, and prints
the best of five timings in seconds, then the verdict counts (id, searchable, garbage)."""
import re
import sys
import time
import unicodedata

JUNK = set("""x264 x265 h264 h265 hevc avc aac ac3 dts webrip bluray brrip dvdrip hdtv web dl 1080p 720p
480p 360p 2160p 4k mp4 mkv webm mov avi flac mp3 yts mx yify rarbg eztv aac5 aac2 5ch 2ch 6ch com www
http https video reel media download save youtube tiktok instagram twitter bluesky facebook ytdown
shorts reels stories clip""".split())
SITES = ["yt1s.com", "savefrom", "snapsave", "ssstik", "ssstiktok", "bluesky-video", "twitter-video",
         "ig-video", "tiktok-video", "y2mate", "ytmp3", "clipconverter"]
BRACKETED = re.compile(r"\[([A-Za-z0-9_-]{11})\]")
FREE = re.compile(r"(?<![A-Za-z0-9_-])([A-Za-z0-9_-]{11})(?![A-Za-z0-9_-])")
SEPARATORS = re.compile(r"[-_. \[\]()]+")


def kept(token):
    if all(unicodedata.category(c) in ("Nd", "Nl", "No") for c in token):
        return False
    if token in JUNK:
        return False
    for site in SITES:
        if site in token or token in site:
            return False
    n = len(token)
    if n < 2:
        return False
    if n < 8:
        return True
    letters = sum(c.isalpha() for c in token)
    if letters and sum(c in "aeiou" for c in token) / letters < 0.15:
        return False
    digits = sum(c.isnumeric() for c in token)
    return not digits / n > 0.5


def analyze(name):
    dot = name.rfind(".")
    base = name[:dot] if dot > 0 else name
    for pattern in (BRACKETED, FREE):
        m = pattern.search(base)
        if m and any(c.isalpha() for c in m.group(1)):
            return "id"
    words = [t for t in (p.lower() for p in SEPARATORS.split(base) if p) if kept(t)]
    return "searchable" if len(words) >= 3 else "garbage"


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        names = f.read().split("\n")
    best = None
    for _ in range(5):
        start = time.perf_counter()
        verdicts = [analyze(n) for n in names]
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print(best)
    print(verdicts.count("id"), verdicts.count("searchable"), verdicts.count("garbage"))


if __name__ == "__main__":
    main()
