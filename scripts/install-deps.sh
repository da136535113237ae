#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those
# that are missing. Pass extra package names for optional parts.
set -euo pipefail
Wanted=(cmake g++ make libgtest-dev googletest "$@")
Missing=()
for Package in "${Wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$Package" 2>/dev/null | grep -q 'install ok installed' ||
        Missing+=("$Package")
done
if ((${#Missing[@]} > 0)); then
    echo "Installing: ${Missing[*]}"
    Sudo=""
    [ "$(id -u)" -eq 0 ] || Sudo="sudo"
    $Sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $Sudo apt-get install -y -q "${Missing[@]}"
fi
