#!/usr/bin/env bash
# The commands one fingerprint runs, bare: for each clip, the ffprobe probe, then one ffmpeg frame
# run at each of the five sample moments. The moments are worked out in the shell itself, so that
# nothing but the two tools is started. PHashFingerprintBench times this beside computeHashes.
#
#   bash bench/phash_bare.sh FFPROBE FFMPEG CLIP...
set -euo pipefail

ffprobe=${1:?usage: phash_bare.sh FFPROBE FFMPEG CLIP...}
ffmpeg=${2:?usage: phash_bare.sh FFPROBE FFMPEG CLIP...}
shift 2

for clip in "$@"; do
    json=$("$ffprobe" -v error -show_entries format=duration:stream=codec_type:stream_disposition=attached_pic \
        -of json "$clip")
    [[ $json =~ \"duration\":\ \"([0-9]+)\.([0-9]{6})\" ]] || { echo "no duration: $clip" >&2; exit 1; }
    micros=$((10#${BASH_REMATCH[1]} * 1000000 + 10#${BASH_REMATCH[2]}))
    for percent in 10 25 50 75 90; do
        # The moment on the 1/600 s grid, printed with six decimals.
        ticks=$(((micros * percent * 600 + 50000000) / 100000000))
        at=$((ticks * 1000000 / 600))
        printf -v seconds '%d.%06d' $((at / 1000000)) $((at % 1000000))
        "$ffmpeg" -nostdin -ss "$seconds" -i "$clip" -frames:v 1 -vf scale=8:8:flags=area -pix_fmt gray \
            -f rawvideo pipe:1 2>/dev/null >/dev/null
    done
done
