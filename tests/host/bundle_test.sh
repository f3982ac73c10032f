#!/bin/bash
# Installs the build into a scratch prefix and checks the Baylo.app it makes as a Mac would: a seal that
# holds over every file, the files that travel in its Resources, no load path into the Homebrew prefix it
# was built from, and no bundled binary that needs a newer macOS than its Info.plist promises.
# Written for the bash 3.2 that macOS ships.
set -eu
if [ "$(uname -s)" != Darwin ]; then
  echo "Skipped: the bundle, codesign and otool are macOS's; the install on this system is checked by install_test.sh"
  exit 77
fi
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/baylo-bundle.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
app=$prefix/Baylo.app

# Every Mach-O file of the bundle, one a line.
machos() {
  find "$app/Contents" -type f | while read -r f; do
    case $(file -b "$f") in *Mach-O*) echo "$f" ;; esac
  done
}
# The oldest macOS each slice of a binary runs on (LC_BUILD_VERSION, or the older LC_VERSION_MIN_MACOSX).
minimum_macos() {
  otool -l "$1" | awk '/cmd LC_BUILD_VERSION/ { b = 1 } b && $1 == "minos" { print $2; b = 0 }
                       /cmd LC_VERSION_MIN_MACOSX/ { v = 1 } v && $1 == "version" { print $2; v = 0 }'
}
as_number() { echo "$1" | awk -F. '{ printf "%d%03d%03d\n", $1, $2, $3 }'; }

signature() { codesign --verify --deep --strict "$app"; }

resources() {
  local missing=
  for f in Baylo.icns baylo.bash baylo.1 qt.conf; do
    [ -s "$app/Contents/Resources/$f" ] || missing="$missing $f"
  done
  [ -z "$missing" ] || { echo "missing from Contents/Resources:$missing"; return 1; }
}

no_build_prefix() {
  local found=
  for f in $(machos); do
    paths=$( (otool -L "$f" | tail -n +2 | awk '{ print $1 }'
              otool -l "$f" | awk '/cmd LC_RPATH/ { r = 1 } r && $1 == "path" { print $2; r = 0 }') |
            grep -E '^(/opt/homebrew|/usr/local)/' || true)
    [ -z "$paths" ] || found="$found
${f#"$app"/}: $(echo $paths)"
  done
  [ -z "$found" ] || { echo "load paths outside the bundle:$found"; return 1; }
}

minimum_system() {
  local promised newer= qtcore=
  promised=$(/usr/libexec/PlistBuddy -c 'Print :LSMinimumSystemVersion' "$app/Contents/Info.plist")
  for f in $(machos); do
    case $f in */QtCore.framework/*) qtcore=$f ;; esac
    for v in $(minimum_macos "$f"); do
      [ "$(as_number "$v")" -le "$(as_number "$promised")" ] || newer="$newer
${f#"$app"/} needs macOS $v"
    done
  done
  [ -n "$qtcore" ] || { echo "QtCore is not in the bundle"; return 1; }
  [ -z "$newer" ] || { echo "LSMinimumSystemVersion is $promised, but:$newer"; return 1; }
}

failed=0
while IFS='|' read -r check label; do
  if out=$($check 2>&1); then
    echo "ok: $label"
  else
    echo "FAILED: $label"; echo "$out" | sed 's/^/  /'; failed=1
  fi
done <<'CHECKS'
signature|codesign --verify --deep --strict accepts the installed bundle
resources|the icon, the completion, the manual and qt.conf are in Contents/Resources
no_build_prefix|no binary loads from /opt/homebrew or /usr/local
minimum_system|no bundled binary, QtCore included, needs a newer macOS than LSMinimumSystemVersion
CHECKS
exit $failed
