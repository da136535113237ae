#!/bin/sh
# Renders the manual page as man does and fails on any warning groff gives
# (-ww turns all of them on), or when it lacks one of the sections a page
# of a command has. The page is rendered as plain text (-P-cbou).
# Usage: manual_page.sh PAGE
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/../e2e/lib.sh"
Page=$1
if ! command -v groff >/dev/null 2>&1; then
    echo "SKIP: groff is not installed (package groff-base)"
    exit 77
fi
MakeScratch
LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -P-cbou "$Page" >"$Scratch/page" 2>"$Scratch/warnings"
CheckStatus 0 $?
if [ -s "$Scratch/warnings" ]; then
    Fail "groff warns about $(basename "$Page"):"
    sed 's/^/  /' "$Scratch/warnings"
fi
for Section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$Section\$" "$Scratch/page" || Fail "the page has no section $Section"
done
Finish manual-page
