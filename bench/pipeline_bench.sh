#!/usr/bin/env bash
# Times one download through the real pipeline (PipelineBenchDriver) against the same probe,
# download, ffprobe, tag and checksum commands run bare (the checksum with `openssl dgst -sha256`,
# a fast hasher), on a 20 MB H.264/AAC clip served from 127.0.0.1. The two sides alternate run by
# run (at least ten each), so both see the same machine; each run starts from an empty library in
# a fresh home. The median and the spread (min-max) of each side are reported.
#
# Two figures per side, compared like with like: the time to the logged file (the pipeline's
# completion, from the queueing of its item; the bare side's checksum), and the whole work, which on the pipeline's side goes on
# after the log with the fingerprint (a probe and five frame reads), run bare by phash_bare.sh.
#
# Two set-ups, each measured in full:
# - system tools: the engine and the media processor of /usr/bin, which the application trusts as
#   they are;
# - tool folder: the engine installed in the application's tool folder (a copy of the system's, as
#   an install leaves it), which the application checks against its pinned SHA-256 before every
#   download. The bare side runs the same copy without any check.
#
#   bash bench/pipeline_bench.sh BUILD_DIR [RUNS]    (BUILD_DIR configured with -DCORVANTIS_BENCH=ON)
set -euo pipefail

build=${1:?usage: pipeline_bench.sh BUILD_DIR [RUNS]}
runs=${2:-10}
(( runs >= 10 )) || { echo "at least ten runs of each side" >&2; exit 2; }
driver="$(cd "$build" && pwd)/bench/PipelineBenchDriver"
[ -x "$driver" ] || { echo "no $driver: build with -DCORVANTIS_BENCH=ON" >&2; exit 2; }
ytdlp=/usr/bin/yt-dlp
ffmpeg=/usr/bin/ffmpeg
ffprobe=/usr/bin/ffprobe

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/served"
"$ffmpeg" -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 \
    -f lavfi -i sine=frequency=440 -t 20 -c:v libx264 -preset veryfast -b:v 8M -maxrate 8M \
    -bufsize 16M -pix_fmt yuv420p -c:a aac -b:a 128k "$work/served/benchclip.mp4"
echo "clip: $(du -m "$work/served/benchclip.mp4" | cut -f1) MB"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$work/served" "$port" >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/benchclip.mp4"
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

setup=system
fresh_home() {
    rm -rf "$work/home"
    mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/Videos/Corvantis"
    if [ "$setup" = toolfolder ]; then
        mkdir -p "$work/home/.local/share/Corvantis/bin"
        cp /usr/bin/yt-dlp "$work/home/.local/share/Corvantis/bin/yt-dlp"
        cp /usr/bin/ffmpeg "$work/home/.local/share/Corvantis/bin/ffmpeg"
    fi
}

# Both sides print "LOGGED_MS TOTAL_MS": the time to the logged file and to the end of the work.
# The pipeline's times count from the queueing of its item, as a press of download in the running
# application does; the driver's own start before it is reported apart.
pipeline() {
    fresh_home
    local start queued logged
    start=$(date +%s%N)
    read -r queued logged < <(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_VIDEOS_DIR="$work/home/Videos" "$driver" "$url" Default \
        | tail -n 1)
    echo "$(( logged - queued )) $(( $(date +%s%N) / 1000000 - queued )) $(( queued - start / 1000000 ))"
}

bare() {
    fresh_home
    local start logged
    start=$(date +%s%N)
    local lib="$work/home/Videos/Corvantis" prints=() ytdlp=$ytdlp
    [ "$setup" = toolfolder ] && ytdlp="$work/home/.local/share/Corvantis/bin/yt-dlp"
    for t in '%(id)s' '%(title)s' '%(uploader_id)s' '%(channel)s' '%(uploader)s' \
             '%(upload_date>%Y-%m-%d)s' '%(description).200s' '%(vcodec)s' '%(ext)s' \
             '%(duration)s' '%(webpage_url)s' '%(extractor)s'; do
        prints+=(--print "$t")
    done
    "$ytdlp" --no-playlist --no-warnings "${prints[@]}" -- "$url" >/dev/null
    "$ytdlp" --ffmpeg-location /usr/bin --no-playlist --no-mtime --restrict-filenames --add-metadata \
        --no-warnings --newline -f 'bestvideo[vcodec^=avc1]+bestaudio/bestvideo+bestaudio/best' \
        -o "$lib/bench [benchclip] (2024-01-01).%(ext)s" --merge-output-format mp4 \
        --postprocessor-args 'Merger:-c:v copy -c:a aac -b:a 192k -ac 2 -ar 48000' -- "$url" >/dev/null
    local file="$lib/bench [benchclip] (2024-01-01).mp4"
    "$ffprobe" -v error -show_entries stream=codec_type,codec_tag_string:stream_disposition=attached_pic \
        -of json "$file" >/dev/null
    "$ffmpeg" -nostdin -loglevel error -i "$file" -c copy -metadata "comment=crvt-src:$url" \
        -metadata "description=crvt-src:benchclip" -y "$file.crvt_tmp.mp4"
    mv -f "$file.crvt_tmp.mp4" "$file"
    openssl dgst -sha256 "$file" >/dev/null
    logged=$(date +%s%N)
    bash "$(dirname "$0")/phash_bare.sh" "$ffprobe" "$ffmpeg" "$file" >/dev/null
    echo "$(( (logged - start) / 1000000 )) $(( ($(date +%s%N) - start) / 1000000 ))"
}

measure() {
    local pipeline_times=() bare_times=() figures
    pipeline >/dev/null && bare >/dev/null # warm the caches and the tools once, untimed
    for i in $(seq "$runs"); do
        # Which side goes first alternates too, so neither always follows the other.
        if (( i % 2 )); then
            pipeline_times+=("$(pipeline | tr ' ' ,)")
            bare_times+=("$(bare | tr ' ' ,)")
        else
            bare_times+=("$(bare | tr ' ' ,)")
            pipeline_times+=("$(pipeline | tr ' ' ,)")
        fi
        echo "  run $i: pipeline ${pipeline_times[-1]} ms (logged,whole,driver start), bare ${bare_times[-1]} ms (logged,whole)"
    done
    python3 - "${pipeline_times[*]}" "${bare_times[*]}" <<'PY'
import statistics, sys
pipeline = [[int(t) / 1000 for t in run.split(',')] for run in sys.argv[1].split()]
bare = [[int(t) / 1000 for t in run.split(',')] for run in sys.argv[2].split()]
starts = [run[2] for run in pipeline]
print(f"  the driver's own start before the queueing (not counted): median {statistics.median(starts) * 1000:.0f} ms")
for index, what, target in ((0, "to the logged file", "target <= 1.05"), (1, "the whole work", "")):
    print(f"  {what}")
    medians = {}
    for name, runs in (("pipeline", pipeline), ("bare", bare)):
        times = [run[index] for run in runs]
        medians[name] = statistics.median(times)
        print(f"    {name:9s} median {medians[name]:.3f} s  spread {min(times):.3f}-{max(times):.3f} s  (n={len(times)})")
    print(f"    ratio of medians {medians['pipeline'] / medians['bare']:.3f}  {target}")
PY
}

for setup in system toolfolder; do
    echo "set-up: $setup"
    measure
done
