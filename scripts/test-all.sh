#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test: the release build,
# the Debian package's hardened build checked by lintian, the sanitizer build
# (address and undefined behaviour), the same tests compiled by clang, all
# three with warnings as errors, the fuzz targets for a bounded time, and the
# Windows build under wine, also with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
Jobs=$(nproc)

bash scripts/install-deps.sh clang clang-format libclang-rt-14-dev locales dpkg-dev groff-base unicode-data \
    lintian ieee-data tzdata

echo "== formatting (clang-format, the repository's .clang-format)"
find src tests fuzz bench -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 |
    sort -z | xargs -0 clang-format --dry-run -Werror

echo "== release build"
cmake --preset release
cmake --build --preset release -j "$Jobs"
ctest --preset release -j "$Jobs"

echo "== the Debian package: built with dpkg-buildflags, tested, checked by lintian"
bash scripts/build-package.sh -j "$Jobs"
# No error and no warning; informational tags are shown, and none may be a
# hardening tag.
Package=build/package/kolvanta_1.0_amd64.deb
lintian --display-info --fail-on error,warning "$Package" | tee build/package/lintian.txt
if grep -E '^[EWI]: .*hardening-' build/package/lintian.txt; then
    echo "lintian finds the package's program not hardened" >&2
    exit 1
fi

echo "== sanitizer build"
cmake --preset sanitize
cmake --build --preset sanitize -j "$Jobs"
ctest --preset sanitize -j "$Jobs"

echo "== clang build"
cmake --preset clang
cmake --build --preset clang -j "$Jobs"
ctest --preset clang -j "$Jobs"

echo "== fuzz targets (bounded time each)"
bash fuzz/run.sh -t "${KOLVANTA_FUZZ_SECONDS:-30}" -p 6

echo "== Windows build (mingw-w64), tests under wine"
bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64
cmake --preset windows
cmake --build --preset windows -j "$Jobs"
(cd build/windows && cpack)
ctest --preset windows -j "$Jobs"
