#!/bin/sh
# Runs a Python test script with its arguments, or skips (status 77) where
# this system has no python3.
command -v python3 >/dev/null 2>&1 || { echo "skipped: no python3"; exit 77; }
exec python3 "$@"
