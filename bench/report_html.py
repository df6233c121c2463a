#!/usr/bin/env python3
"""The rows of the HTML source report of an analysis given as JSON, built the plain way
(html.escape for text, urllib.parse for the link text and profile handles), to set the pace
for the program's own page builder.

    report_html.py analysis.json

Prints the best seconds over several passes."""

import html
import json
import re
import sys
import time
import urllib.parse

VIDEO_ID = re.compile(r"(?:v=|youtu\.be/)([A-Za-z0-9_-]{11})")
PROFILES = [(("youtube.com", "youtu.be"), "https://www.youtube.com/@"), (("tiktok.com",), "https://www.tiktok.com/@"),
            (("instagram.com",), "https://www.instagram.com/"), (("twitter.com", "x.com"), "https://x.com/"),
            (("vimeo.com",), "https://vimeo.com/"), (("bsky.app", "bsky.social"), "https://bsky.app/profile/")]


def tc(frames, fps):
    s, f = divmod(frames, fps)
    m, s = divmod(s, 60)
    h, m = divmod(m, 60)
    return "%02d:%02d:%02d:%02d" % (h, m, s, f)


def total(t):
    return "%.1fs" % t if t < 60 else "%dm %ds" % (int(t) // 60, int(t) % 60)


def creator(s):
    handle = s["displayName"].strip("@")
    url = s["sourceURL"].lower()
    name = html.escape(s["displayName"])
    if handle:
        for domains, prefix in PROFILES:
            if any(d in url for d in domains):
                return '<a class="creator-link" href="%s">%s</a>' % (html.escape(prefix + urllib.parse.quote(handle, safe="")), name)
    return name


def link(url, text):
    if url and not url.lower().startswith(("http://", "https://")):
        return html.escape(text)
    return '<a href="%s">%s</a>' % (html.escape(url), html.escape(text))


def clean(url):
    if len(url) <= 120:
        return url
    p = urllib.parse.urlsplit(url)
    kept = [(k, v) for k, v in urllib.parse.parse_qsl(p.query, keep_blank_values=True) if k in ("v", "id", "p")]
    base = "%s://%s%s" % (p.scheme, p.hostname, urllib.parse.unquote(p.path))
    return base + ("?" + "&".join("%s=%s" % kv for kv in kept) if kept else "")


def timecodes(s, fps):
    if not s["appearances"]:
        return ""
    lines = ["%s - %s (%.1fs)<br>" % (tc(a, fps), tc(b, fps), (b - a) / fps) for a, b in s["appearances"]]
    t = sum(b - a for a, b in s["appearances"]) / fps
    return '<div class="timecodes">%s<span class="tc-total">total: %s</span></div>' % ("".join(lines), total(t))


def rows(data):
    fps = data["fps"] or 24
    out = []
    for i, s in enumerate(data["sources"]):
        vid = VIDEO_ID.search(s["sourceURL"])
        thumb = ('<img src="https://i.ytimg.com/vi/%s/mqdefault.jpg" class="thumb" loading="lazy" alt="">' % vid.group(1)
                 if vid else '<div class="thumb-placeholder">V</div>')
        first = tc(s["appearances"][0][0], fps) if s["appearances"] else ""
        out.append('<tr class="%s"><td class="num">%d</td><td class="thumb-cell">%s</td><td><div class="source-title">%s - %s</div>'
                   '<div class="source-sub">%s</div><div class="source-meta"><span class="badge badge-registered">registered</span> '
                   '<span class="badge-note">identified by filename</span></div>%s</td><td>%s</td><td class="center">%d</td>'
                   '<td class="mono">%s</td><td class="center"><button class="copy-btn" data-url="%s" data-creator="%s" '
                   'data-title="%s">copy</button></td></tr>\n'
                   % ("even" if i % 2 == 0 else "odd", i + 1, thumb, html.escape(s["displayName"]), html.escape(s["fullTitle"]),
                      creator(s), timecodes(s, fps), link(s["sourceURL"], clean(s["sourceURL"])), len(s["appearances"]), first,
                      html.escape(s["sourceURL"]), html.escape(s["displayName"]), html.escape(s["fullTitle"])))
    for label, key, letter in (("Audio Sources", "audioSources", "A"), ("Stock Footage", "stockSources", "S")):
        if data[key]:
            out.append('<tr class="stock-header"><td colspan="7" class="stock-label">%s</td></tr>\n' % label)
        for i, s in enumerate(data[key]):
            first = tc(s["appearances"][0][0], fps) if s["appearances"] else ""
            out.append('<tr class="%s"><td class="num"></td><td class="thumb-cell"><div class="thumb-placeholder">%s</div></td>'
                       '<td><div class="source-title">%s - %s</div></td><td>%s</td><td class="center">%d</td><td class="mono">%s</td>'
                       '<td></td></tr>\n' % ("even" if i % 2 == 0 else "odd", letter, html.escape(s["displayName"]),
                                              html.escape(s["fullTitle"]), link(s["sourceURL"], s["sourceURL"]) if s["sourceURL"] else "",
                                              len(s["appearances"]), first))
    return "".join(out)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    best = None
    for _ in range(7):
        start = time.perf_counter()
        rows(data)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(best)


if __name__ == "__main__":
    main()
