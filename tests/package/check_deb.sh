#!/usr/bin/env bash
# Builds the Debian package from the build, checks its fields and contents, unpacks it into a
# scratch root and runs the unpacked sesscan and runpick there; their documents must equal those
# of the build's own tools (and the expected example document, when the examples are at hand).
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
for f in /usr/bin/sesscan /usr/bin/runpick \
  /usr/share/man/man1/sesscan.1 /usr/share/man/man1/runpick.1 \
  /usr/share/bash-completion/completions/sesscan /usr/share/bash-completion/completions/runpick \
  /usr/share/doc/ibt_telemetry/formats.md /usr/share/doc/ibt_telemetry/README.md \
  /usr/share/doc/ibt_telemetry/CHANGELOG.md \
  /usr/share/doc/ibt_telemetry/schema/session.schema.json \
  /usr/share/doc/ibt_telemetry/schema/lap.schema.json \
  /usr/lib/libibt_telemetry.a /usr/include/telemetry/ibt_file.h \
  /usr/lib/cmake/IbtTelemetry/IbtTelemetryConfig.cmake \
  /usr/lib/cmake/IbtTelemetry/IbtTelemetryConfigVersion.cmake \
  /usr/lib/cmake/IbtTelemetry/IbtTelemetryTargets.cmake; do
  grep -qx "$f" "$work/contents" || { echo "FAIL: $f is not in the package"; fail=1; }
done
# The viewer page is a build product (tools/build-page): once built, the package carries it.
page=$(dirname "$0")/../../viewer/dist/index.html
if [ -f "$page" ] && ! grep -qx /usr/share/ibt-telemetry/viewer/index.html "$work/contents"; then
  echo "FAIL: the viewer page is built but not in the package"
  fail=1
fi
if dpkg-deb -f "$deb" Depends | grep -q 'libc6'; then :; else
  echo "FAIL: Depends does not name the C library: $(dpkg-deb -f "$deb" Depends)"
  fail=1
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
"$(dirname "$0")/same_documents.sh" packaged "$root/usr/bin" "$build" "$ibtgen" "$work" \
  "$examples" || fail=1
exit $fail
