#!/bin/sh
# Runs a Windows program under wine: wine-launcher.sh PROGRAM [ARGUMENT...].
# Exit status and output are the program's own.
#
# The wine prefix lives beside this script (in the build directory) unless
# WINEPREFIX says otherwise, so every build starts from a clean one. The
# first start creates it, once, under a lock, so that tests started side by
# side do not all build it at the same time and its messages land in no
# test's output.
#
# Wine's background processes (the wineserver and the system services that
# the first program of a session starts) inherit that program's standard
# output and keep it open for seconds after the program ends, and whoever
# reads it (CTest) waits that long. So they are started here, with output of
# their own, before the program runs; they stay for 10 seconds after the
# last program, long enough to carry over from one test to the next.
set -e
Here=$(cd "$(dirname "$0")" && pwd)
WINEPREFIX=${WINEPREFIX:-$Here/wine-prefix}
WINEDEBUG=${WINEDEBUG:--all}
# No installer dialogs for the browser and .NET engines, which nothing needs.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# Wine reads the arguments and the names on disk in the locale's character
# set; the tests write both in UTF-8.
case $(locale charmap 2>/dev/null) in
UTF-8) ;;
*) export LC_ALL=C.UTF-8 ;;
esac

Wine=
for Candidate in wine64 wine /usr/lib/wine/wine64; do
    if command -v "$Candidate" >/dev/null 2>&1; then
        Wine=$Candidate
        break
    fi
done
if [ -z "$Wine" ]; then
    echo "wine-launcher.sh: no wine found (install wine64)" >&2
    exit 127
fi

# The background processes must not inherit the lock (descriptor 9) either,
# or they would hold it for as long as they run.
mkdir -p "$WINEPREFIX"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.kolvanta-ready" ]; then
        "$Wine" wineboot --init 9>&- || true
        wineserver --wait 9>&- || true
        touch "$WINEPREFIX/.kolvanta-ready"
    fi
    # Starts a server unless one runs for the prefix already (status 2).
    if wineserver --persistent=10 9>&-; then
        "$Wine" cmd /c exit 0 9>&- || true
    fi
) 9>"$WINEPREFIX.lock" </dev/null >/dev/null 2>&1
exec "$Wine" "$@"
