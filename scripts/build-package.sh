#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: the release program
# compiled and linked with the flags dpkg-buildflags gives when every
# hardening feature is asked for (stack protector, _FORTIFY_SOURCE, full
# RELRO with immediate binding, a position-independent executable), tested,
# then packed by cpack into build/package/kolvanta_VERSION_ARCH.deb.
# The release type's own -O3 follows dpkg's -O2 on the command line, so the
# package's program is optimised as the release build is.
#
#   scripts/build-package.sh [-j JOBS]   (default: the processors we may use)
set -euo pipefail
cd "$(dirname "$0")/.."
Jobs=$(nproc)
if [ "${1:-}" = -j ]; then
    Jobs=$2
fi
command -v dpkg-buildflags >/dev/null || {
    echo "build-package.sh: dpkg-buildflags is missing (package dpkg-dev)" >&2
    exit 1
}
# The flags reach this build alone: the preset reads them from the
# environment of these commands, and no other build sees them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CPPFLAGS CXXFLAGS LDFLAGS
echo "CPPFLAGS=$CPPFLAGS"
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"
cmake --preset package
cmake --build --preset package -j "$Jobs"
ctest --preset package -j "$Jobs"
(cd build/package && cpack)
