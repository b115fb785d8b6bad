#!/bin/sh
# A trace of the system calls of a save: every temporary file is flushed to the disk
# (fsync) before the rename that puts it in its target's place, so a power cut right after
# a save leaves the old file or the whole new one, never an empty one; and a run's set of
# files is written whole before the first of them takes its place.
#   flush_before_rename.sh PROGRAM   (PROGRAM writes sample output into the folder it is given)
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
strace -f -y -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o "$work/trace" "$program" "$work/out" >/dev/null
renames=$(grep -c 'rename.*\.part[0-9]' "$work/trace" || true)
[ "$renames" -ge 4 ] || { echo "flush_before_rename: only $renames renames of a temporary file"; cat "$work/trace"; exit 1; }
# Each rename's source must have been fsync'ed on an earlier line. A run's set is the four
# files that go into the output folder below the program's; once a file of it has taken its
# place, no file is written until all four have (the program may save more than one set).
awk '
  /fsync\(/ || /fdatasync\(/ {
    if (match($0, /<[^>]*\.part[0-9-]+>/)) flushed[substr($0, RSTART + 1, RLENGTH - 2)] = 1
    if (committing && /\.part[0-9-]+>/) { print "written after the set began to take its place: " $0; bad = 1 }
    if (/\/out\/[^\/>]+\/[^>]*\.part[0-9-]+>/) in_set = 1
  }
  /rename/ {
    if (!match($0, /"[^"]*\.part[0-9-]+"/)) next
    source = substr($0, RSTART + 1, RLENGTH - 2)
    if (!(source in flushed)) { print "renamed before it was flushed: " source; bad = 1 }
    split($0, quoted, "\"")
    if (in_set && quoted[4] !~ /\.part[0-9-]+$/) {
      committing = 1
      if (++placed == 4) { committing = 0; placed = 0; sets++ }
    }
  }
  END { if (!sets) { print "no set was seen taking its place"; bad = 1 }; exit bad }
' "$work/trace"
echo "flush_before_rename: $renames saves, each flushed before its rename"
