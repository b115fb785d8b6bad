#!/usr/bin/env bash
# Makes the demo site's media: six seconds of a test picture with a 1 kHz tone, cut into
# three two-second MPEG-TS segments (the HLS segments; joined, they are the plain TS stream)
# and the same picture and sound as Flash video. Run it again only to change them: the
# files are kept in the repository and built into strevo-demo-site.
set -euo pipefail
cd "$(dirname "$0")"

seconds=6
segment_seconds=2
fps=25
# The tone stops a little short of six seconds: 257 AAC frames of 1024 samples, which with
# the encoder's priming frame still end before the picture does, so when the site plays
# the programme again the next repetition's sound never starts before this one's ends.
tone_samples=$((257 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Key frames exactly at the segment boundaries, so every segment starts with one.
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc=size=320x180:rate=${fps}:duration=${seconds}" \
  -f lavfi -i "sine=frequency=1000:sample_rate=44100,atrim=end_sample=${tone_samples}" \
  -c:v libx264 -profile:v baseline -preset veryslow -crf 30 -pix_fmt yuv420p \
  -g $((fps * segment_seconds)) -keyint_min $((fps * segment_seconds)) -sc_threshold 0 \
  -c:a aac -b:a 48k -ac 1 \
  "$work/picture.ts"

rm -f segment*.ts picture.flv
ffmpeg -hide_banner -loglevel error -y -i "$work/picture.ts" -c copy \
  -f segment -segment_time "$segment_seconds" -segment_format mpegts \
  -reset_timestamps 0 segment%d.ts
ffmpeg -hide_banner -loglevel error -y -i "$work/picture.ts" -c copy -f flv picture.flv

ls -l segment*.ts picture.flv
