#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build, checks its fields and contents, runs lintian on it
# (no error, no warning), unpacks it into a scratch root and runs the unpacked sesscan and runpick
# there; their documents must equal those of the build's own tools (and the expected example
# document, when the examples are at hand).
#   check_deb.sh BUILD_DIR IBTGEN WORK_DIR [EXAMPLES_DIR]
set -euo pipefail
build=$1 ibtgen=$2 work=$3 examples=${4:-}
rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log")
deb=$(ls "$work"/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -I "$deb" | sed -n 's/^ \(Package\|Version\|Section\|Depends\|Maintainer\): /  \1: /p'
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/contents"
echo "contents:"
sed 's/^/  /' "$work/contents"

fail=0
doc=/usr/share/doc/ibt-telemetry
for f in /usr/bin/sesscan /usr/bin/runpick /usr/bin/sesscan-folder \
  /usr/share/man/man1/sesscan.1.gz /usr/share/man/man1/runpick.1.gz \
  /usr/share/man/man1/sesscan-folder.1.gz \
  /usr/share/bash-completion/completions/sesscan /usr/share/bash-completion/completions/runpick \
  $doc/copyright $doc/changelog.gz $doc/THIRD-PARTY-NOTICES \
  $doc/formats.md $doc/README.md $doc/CHANGELOG.md \
  $doc/schema/session.schema.json $doc/schema/lap.schema.json \
  /usr/lib/libibt_telemetry.a /usr/include/ibt/ibt_file.h \
  /usr/lib/cmake/IbtTelemetry/IbtTelemetryConfig.cmake \
  /usr/lib/cmake/IbtTelemetry/IbtTelemetryConfigVersion.cmake \
  /usr/lib/cmake/IbtTelemetry/IbtTelemetryTargets.cmake; do
  grep -qx "$f" "$work/contents" || { echo "FAIL: $f is not in the package"; fail=1; }
done
# Only the public headers are installed: all of them under include/ibt/, the platform layer not.
if grep '^/usr/include/' "$work/contents" | grep -v '^/usr/include/ibt/[a-z_]*\.h$' | grep -q . ||
  grep -q '/platform\.h$' "$work/contents"; then
  echo "FAIL: a header outside include/ibt/ or a private header is installed"
  fail=1
fi
# The viewer page is a build product (tools/build-page): once built, the package carries it.
page=$(dirname "$0")/../../viewer/dist/index.html
if [ -f "$page" ] && ! grep -qx /usr/share/ibt-telemetry/viewer/index.html "$work/contents"; then
  echo "FAIL: the viewer page is built but not in the package"
  fail=1
fi
field() { dpkg-deb -f "$deb" "$1"; }
field Depends | grep -q 'libc6' || { echo "FAIL: Depends does not name the C library: $(field Depends)"; fail=1; }
field Recommends | grep -qw 'bash-completion' ||
  { echo "FAIL: Recommends does not name bash-completion: $(field Recommends)"; fail=1; }

# Debian's checks of a binary package: no error and no warning (informational notes are shown).
if command -v lintian >/dev/null; then
  status=0
  lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || status=$?
  echo "lintian:"
  { grep -v 'root privileges is not recommended' "$work/lintian.txt" || true; } | sed 's/^/  /'
  [ "$status" -eq 0 ] || { echo "FAIL: lintian reports errors or warnings (above)"; fail=1; }
else
  echo "FAIL: lintian is not installed (tools/install-deps installs it)"
  fail=1
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
"$(dirname "$0")/same_documents.sh" packaged "$root/usr/bin" "$build" "$ibtgen" "$work" \
  "$examples" || fail=1
exit $fail
