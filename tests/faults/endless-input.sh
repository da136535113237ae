#!/bin/sh
# An input that never ends (a link to /dev/zero) is copied into the temporary
# folder, but never so far that the folder's file system has less than 5 %
# of its size left: the run ends with "Disk Full" and status 217 before, and
# the copy is gone afterwards. The folder is a 64 MiB tmpfs of its own,
# whose use is watched while the program runs; without the right to mount
# one, the test is skipped.
# Usage: endless-input.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

[ -c /dev/zero ] || Skip "no /dev/zero"
Folder=$Scratch/tmp
mkdir "$Folder"
mount -t tmpfs -o size=64m tmpfs "$Folder" 2>/dev/null || Skip "cannot mount a tmpfs"
trap 'umount "$Folder" 2>/dev/null; rm -rf "$Scratch"' EXIT
ln -s /dev/zero "$Work/zero.csv"

(cd "$Work" && exec env TMPDIR="$Folder" "$Binary" zero out >"$Scratch/stdout" \
    2>"$Scratch/stderr") &
Program=$!
Most=0
while kill -0 "$Program" 2>/dev/null; do
    Used=$(df -P "$Folder" | awk 'NR == 2 { print $3 }')
    Size=$(df -P "$Folder" | awk 'NR == 2 { print $2 }')
    [ "$Used" -gt "$Most" ] && Most=$Used
    sleep 0.01
done
wait "$Program"
Status=$?
CheckStatus 217 "$Status"
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
# df counts in KiB: 95 % of the tmpfs at most, whatever the moment.
[ $((Most * 100)) -le $((Size * 95)) ] || Fail "the tmpfs held $Most of $Size KiB"
Left=$(find "$Folder" -mindepth 1 | wc -l)
[ "$Left" -eq 0 ] || Fail "$Left files left in the temporary folder"
[ "$(df -P "$Folder" | awk 'NR == 2 { print $3 }')" -eq 0 ] || Fail "the tmpfs is not empty"
Finish endless-input
