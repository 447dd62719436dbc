#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package: scripts/package.sh [BUILD_DIR]. A release build with Debian's
# hardening flags, then cpack; prints the path of the .deb (and nothing else on stdout), then
# lintian's findings on stderr; fails when lintian finds an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/package}

"$top/scripts/install-deps.sh" --package >&2

# dpkg-buildflags gives what Debian builds its own packages with (fortified functions, stack
# protector, read-only relocations bound at start); CMake reads no CPPFLAGS, so they join CXXFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DVELMARO_BENCH=OFF -DVELMARO_SANITIZE=OFF \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
    "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" >&2

rm -f "$build"/velmaro_*.deb
(cd "$build" && cpack -G DEB) >&2
deb=$(ls "$build"/velmaro_*.deb)
echo "$deb"

if command -v lintian >/dev/null 2>&1; then
    lintian --info "$deb" >&2
fi
