#!/usr/bin/env bash
# Makes the demo site's media: six seconds of a test picture with a 1 kHz tone at three
# sizes, each cut into three two-second MPEG-TS segments (the HLS segments; joined, they are
# the plain TS stream), and the largest also as Flash video. Run it again only to change
# them: the files are kept in the repository and built into strevo-demo-site. It prints
# what the site states about them: the picture size, the size coded in whole 16x16 blocks,
# and the peak rate of the segments, which a master playlist's BANDWIDTH must not be below.
set -euo pipefail
cd "$(dirname "$0")"

seconds=6
segment_seconds=2
fps=25
# The tone stops a little short of six seconds: 257 AAC frames of 1024 samples, which with
# the encoder's priming frame still end before the picture does, so when the site plays
# the programme again the next repetition's sound never starts before this one's ends.
tone_samples=$((257 * 1024))
# The live Flash video and TS streams send a few seconds of programme at once when opened;
# at this rate those seconds exceed half a megabyte, as a player's first read of a busy
# channel does. Filler keeps the rate up where the test picture would need far less.
constant_rate="-b:v 800k -minrate 800k -maxrate 800k -bufsize 400k -x264-params nal-hrd=cbr"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# programme NAME SIZE RATE-OPTIONS: NAME-segment0.ts to NAME-segment2.ts, key frames exactly
# at the segment boundaries, so every segment starts with one.
programme() {
    local name=$1 size=$2 rate=$3
    # shellcheck disable=SC2086 # the rate options are separate words
    ffmpeg -hide_banner -loglevel error -y \
      -f lavfi -i "testsrc=size=${size}:rate=${fps}:duration=${seconds}" \
      -f lavfi -i "sine=frequency=1000:sample_rate=44100,atrim=end_sample=${tone_samples}" \
      -c:v libx264 -profile:v baseline -preset veryslow $rate -pix_fmt yuv420p \
      -g $((fps * segment_seconds)) -keyint_min $((fps * segment_seconds)) -sc_threshold 0 \
      -c:a aac -b:a 48k -ac 1 \
      "$work/$name.ts"
    rm -f "$name"-segment*.ts
    ffmpeg -hide_banner -loglevel error -y -i "$work/$name.ts" -c copy \
      -f segment -segment_time "$segment_seconds" -segment_format mpegts \
      -reset_timestamps 0 "$name-segment%d.ts"

    local width=${size%x*} height=${size#*x} peak=0 bytes
    for segment in "$name"-segment*.ts; do
        bytes=$(stat -c %s "$segment")
        peak=$((bytes * 8 / segment_seconds > peak ? bytes * 8 / segment_seconds : peak))
    done
    echo "$name: ${width}x${height}, coded $(((width + 15) / 16 * 16))x$(((height + 15) / 16 * 16))," \
      "segments at most $peak bits a second"
}

programme 180p 320x180 "-crf 30"
programme 360p 640x360 "-crf 30"
programme 720p 1280x720 "$constant_rate"
rm -f 720p.flv
ffmpeg -hide_banner -loglevel error -y -i "$work/720p.ts" -c copy -f flv 720p.flv

ls -l ./*.ts ./*.flv
du -ch ./*.ts ./*.flv | tail -1
