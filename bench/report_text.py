#!/usr/bin/env python3
"""The detailed and CSV source reports of an analysis given as JSON, assembled the plain way
(% formatting, the csv module), to set the pace for the program's own builders.

    report_text.py analysis.json detailed.txt report.csv

Writes both texts (UTF-8) and prints the best seconds of each over several passes, one a line.
Sources carry no original-source records: the JSON has none."""

import csv
import io
import json
import sys
import time

VIDEO = {"mp4", "mkv", "webm", "mov", "avi", "m4v", "mpg", "mpeg", "wmv", "flv", "ts", "mxf"}
AUDIO = {"mp3", "wav", "aac", "flac", "ogg", "m4a", "aiff", "aif", "wma", "opus"}
IMAGE = {"png", "jpg", "jpeg", "gif", "webp", "tiff", "tif", "bmp", "heic", "heif", "psd", "svg"}
PLACEHOLDERS = {"", "adopted", "Unknown", "unknown"}
STATUS = {
    "filename": "   status: registered in Corvantis (identified by filename)",
    "embedded tag": "   status: registered in Corvantis (identified by embedded tag)",
    "stock": "   status: detected as stock footage. please verify licensing.",
    "tagged": "   status: registered in Corvantis (identified by original source tag)",
    "rescued": "   status: matched by base filename * -- file may have been renamed or transcoded. please verify.",
    "visual match": "   status: visual match ~ \u2014 identified by perceptual hash. file may have been re-encoded or color graded.",
}
KEY = [
    "  registered = source is logged in the Corvantis database",
    "    identified by filename: the video ID in the filename matched a database entry",
    "    identified by embedded tag: Corvantis's source tag in the file matched a database entry",
    "  original = original footage shot by you or your team",
    "  rescued * = matched by base filename only \u2014 file may have been renamed or transcoded",
    "    please verify that the matched source is correct before publishing",
    "  visual match ~ = identified by perceptual hash \u2014 file may have been re-encoded or color graded",
    "    please verify that the matched source is correct before publishing",
    "  stock = filename matches a known stock footage provider pattern (e.g. GettyImages-123456)",
    "    please verify accuracy and licensing for stock footage entries",
]


def extension(name):
    start = name.rfind("/") + 1
    dot = name.rfind(".")
    return "" if dot < start else name[dot + 1:]


def category(ext):
    ext = ext.lower()
    return "video" if ext in VIDEO else "audio" if ext in AUDIO else "image" if ext in IMAGE else "other"


def bare_title(title):
    start = title.rfind("/") + 1
    dot = title.rfind(".")
    if dot <= start or category(title[dot + 1:]) == "other":
        return title
    return title[:dot]


def tc(frames, fps):
    whole = int(frames / fps)
    return "%02d:%02d:%02d:%02d" % (whole // 3600, (whole % 3600) // 60, whole % 60, frames % fps)


def total(seconds):
    if seconds < 60.0:
        return "%.1fs" % seconds
    whole = int(seconds)
    return "%dm %ds" % (whole // 60, whole % 60)


def appearances(lines, source, fps, label):
    apps = source["appearances"]
    lines.append("   timeline appearances: %d" % len(apps))
    frames = 0
    for s, e in apps:
        frames += e - s
        lines.append("     %s - %s (%.1fs)" % (tc(s, fps), tc(e, fps), (e - s) / fps))
    lines.append(label + total(frames / fps))


def screen_time(lines, source, fps):
    if source["appearances"]:
        appearances(lines, source, fps, "   total screen time: ")
    else:
        lines.append("   (imported but not used on timeline)")


def detailed(a):
    fps = a["fps"] if a["fps"] >= 1 else 24
    single, double = "-" * 60, "=" * 60
    lines = [double, "Corvantis source report", double, "project: " + a["projectName"],
             "timeline: " + a["timelineName"], "total files in project: %d" % a["totalFiles"],
             "Corvantis sources identified: %d" % len(a["sources"])]
    if a["audioSources"]:
        lines.append("audio sources identified: %d" % len(a["audioSources"]))
    if a["stockSources"]:
        lines.append("stock sources detected: %d" % len(a["stockSources"]))
    lines += ["", single]
    for n, s in enumerate(a["sources"], 1):
        title = bare_title(s["fullTitle"])
        name = s["displayName"]
        lines.append("%d. %s" % (n, title) if name in PLACEHOLDERS else "%d. %s - %s" % (n, name, title))
        lines.append("   filename: " + s["filename"])
        lines.append("   source: " + s["sourceURL"])
        lines.append(STATUS[s["identifiedBy"]])
        original = s.get("originalFilename")
        if original is not None and s["identifiedBy"] == "rescued":
            lines.append("   note: original filename was %s." % original)
        elif original is not None and s["identifiedBy"] == "visual match":
            lines.append("   note: original filename was %s. please verify this is the correct source." % original)
        if s["downloadDate"]:
            lines.append("   downloaded: " + s["downloadDate"][:16])
        if s["label"]:
            lines.append("   label: " + s["label"])
        screen_time(lines, s, fps)
        lines.append("")
    main = len(a["sources"])
    if a["audioSources"]:
        lines += ["", "AUDIO SOURCES (%d)" % len(a["audioSources"]), single, ""]
        for n, s in enumerate(a["audioSources"], main + 1):
            lines.append("%d. %s - %s" % (n, s["displayName"], s["fullTitle"]))
            lines.append("   filename: " + s["filename"])
            lines.append("   source: " + s["sourceURL"])
            lines.append("   status: registered in Corvantis")
            if s["downloadDate"]:
                lines.append("   downloaded: " + s["downloadDate"][:16])
            if s["appearances"]:
                appearances(lines, s, fps, "   total time: ")
            lines.append("")
    if a["stockSources"]:
        lines += ["", "STOCK FOOTAGE (%d)" % len(a["stockSources"]), single,
                  "these files were detected as stock footage based on filename patterns.",
                  "verify accuracy and licensing before publishing. additional undetected stock may appear "
                  "in the unidentified clips section below.", ""]
        for n, s in enumerate(a["stockSources"], main + 1):
            lines.append("%d. %s - %s" % (n, s["displayName"], s["fullTitle"]))
            lines.append("   filename: " + s["filename"])
            if s["sourceURL"]:
                lines.append("   url: " + s["sourceURL"])
            lines.append(STATUS["stock"])
            screen_time(lines, s, fps)
            lines.append("")
    files = a["unidentifiedFiles"]
    if files:
        lines += ["", "UNIDENTIFIED CLIPS (%d)" % len(files), single,
                  "these files appear in your timeline but aren't in your Corvantis history:"]
        if a["disconnectedVolumes"]:
            lines.append("note: some files are on unavailable volumes (%s). plug in and re-run for better results."
                         % ", ".join(a["disconnectedVolumes"]))
        lines.append("")
        groups = {"video": [], "audio": [], "image": [], "other": []}
        for name in files:
            groups[category(extension(name))].append(name)
        for kind, names in groups.items():
            if names:
                lines.append("  %s (%d):" % (kind, len(names)))
                lines += ["    - " + name for name in names]
                lines.append("")
    lines += [single, "", "status key:"] + KEY + ["", single, "total processing time: %dms" % a["parseTimeMs"],
                                                  "generated by Corvantis", "build " + a["buildStamp"], a["maker"]]
    return "\n".join(lines)


def guard(value):
    return "'" + value if value[:1] in ("=", "+", "-", "@", "\t", "\r") else value


def csv_text(a):
    fps = a["fps"] if a["fps"] >= 1 else 24
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
    writer.writerow(["display_name", "title", "source_url", "video_id", "filename", "download_date", "label",
                     "timeline_appearances", "first_appearance", "original_title", "original_year",
                     "original_type", "identification_method"])
    for stock, group in ((False, a["sources"]), (False, a["audioSources"]), (True, a["stockSources"])):
        for s in group:
            apps = s["appearances"]
            writer.writerow([guard(s["displayName"]), guard(s["fullTitle"]), guard(s["sourceURL"]),
                             "" if stock else s["videoId"], guard(s["filename"]),
                             "" if stock else s["downloadDate"][:16], "" if stock else guard(s["label"]),
                             str(len(apps)), tc(apps[0][0], fps) if apps else "", "", "", "", s["identifiedBy"]])
    return out.getvalue()[:-1]  # no line feed after the last line


def best(passes, build, analysis):
    fastest, text = 1e9, None
    for _ in range(passes):
        start = time.perf_counter()
        text = build(analysis)
        fastest = min(fastest, time.perf_counter() - start)
    return fastest, text


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        analysis = json.load(f)
    for build, path in ((detailed, sys.argv[2]), (csv_text, sys.argv[3])):
        seconds, text = best(7, build, analysis)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        print("%.6f" % seconds)


if __name__ == "__main__":
    main()
