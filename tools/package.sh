#!/usr/bin/env bash
# Builds the Debian package as a packager would: a Release build for the
# prefix /usr with Debian's hardening flags (dpkg-buildflags), without the
# tests, then `cpack -G DEB`:
#   tools/package.sh [DIR]      (build-package/ by default; prints the .deb's path)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
tools/deps.sh >&2
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS
tools/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZT_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr ${ZT_JOBS:+-- -j "$ZT_JOBS"} >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/*.deb
