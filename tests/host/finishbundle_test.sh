#!/bin/sh
# The bundle's last install step, on a stand-in bundle with stand-ins for macdeployqt and codesign: the
# stand-in signature seals every file's checksum and its check fails once any file was added, removed or
# changed after signing, as the Mac's does. Runs anywhere; the real bundle is checked on a Mac.
set -eu
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/baylo-finish.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "finishbundle: $*" >&2; exit 1; }

app=$work/Baylo.app
mkdir -p "$work/bin" "$app/Contents/MacOS" "$app/Contents/Resources"
echo program >"$app/Contents/MacOS/Baylo"
echo 'an earlier install' >"$app/Contents/Resources/baylo.bash"

cat >"$work/bin/codesign" <<'TOOL'
#!/bin/sh
mode= app=
for a; do
  case $a in --sign) mode=sign ;; --verify) mode=verify ;; -*) ;; *) app=$a ;; esac
done
echo "codesign $mode" >>"$CALLS"
seal() { (cd "$app" && find . -type f ! -path './Contents/_CodeSignature/*' | LC_ALL=C sort | while read -r f; do cksum "$f"; done); }
sig=$app/Contents/_CodeSignature/CodeResources
case $mode in
  sign) mkdir -p "${sig%/*}" && seal >"$sig" ;;
  verify)
    [ -f "$sig" ] || { echo "$app: code object is not signed at all" >&2; exit 1; }
    seal | cmp -s - "$sig" || { echo "$app: a sealed resource is missing or invalid" >&2; exit 1; } ;;
  *) exit 2 ;;
esac
TOOL
cat >"$work/bin/macdeployqt" <<'TOOL'
#!/bin/sh
echo "macdeployqt $*" >>"$CALLS"
mkdir -p "$1/Contents/Frameworks/QtCore.framework" && echo qt >"$1/Contents/Frameworks/QtCore.framework/QtCore"
TOOL
chmod +x "$work/bin/codesign" "$work/bin/macdeployqt"
export CALLS="$work/calls" PATH="$work/bin:$PATH"

# The resources the build makes (completions, the manual), stood in for by files of its own.
mkdir -p "$work/made"
echo 'complete -F _baylo baylo' >"$work/made/baylo.bash"
echo '.TH BAYLO 1' >"$work/made/baylo.1"
# Older than the earlier install, as a build's files are: an install compares times, not contents.
touch -t 202001010000 "$work/made/baylo.bash" "$work/made/baylo.1"
resources="$work/made/baylo.bash;$work/made/baylo.1"
finish() {
  : >"$CALLS"
  cmake -DBAYLO_APP="$app" -DBAYLO_RESOURCES="$resources" -DBAYLO_MACDEPLOYQT="$1" \
    -DBAYLO_DEPLOY_ARGS="-qmldir=$src/app/screens;-always-overwrite" -P "$src/host/finishbundle.cmake" \
    >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "the step failed"; }
}

finish "$work/bin/macdeployqt"
for f in baylo.bash baylo.1; do
  cmp -s "$work/made/$f" "$app/Contents/Resources/$f" || fail "Resources/$f is not the source's"
done
[ -f "$app/Contents/Frameworks/QtCore.framework/QtCore" ] || fail "macdeployqt did not run"
[ "$(cat "$CALLS")" = "macdeployqt $app -qmldir=$src/app/screens -always-overwrite
codesign sign
codesign verify" ] || fail "the steps ran as: $(cat "$CALLS")"
# Nothing changed the bundle after it was signed.
codesign --verify --deep --strict "$app" 2>"$work/log" || fail "the finished bundle's seal is broken: $(cat "$work/log")"

# Installing over it again, and without macdeployqt (Qt then stays outside), seals it afresh.
echo changed >>"$app/Contents/MacOS/Baylo"
finish ""
[ "$(cat "$CALLS")" = "codesign sign
codesign verify" ] || fail "without macdeployqt the steps ran as: $(cat "$CALLS")"
codesign --verify --deep --strict "$app" 2>"$work/log" || fail "the reinstalled bundle's seal is broken: $(cat "$work/log")"

# A resource missing from the source tree stops the install before anything is signed again.
resources="$resources;$work/made/absent"
echo 'changed again' >>"$app/Contents/MacOS/Baylo"
if cmake -DBAYLO_APP="$app" -DBAYLO_RESOURCES="$resources" -P "$src/host/finishbundle.cmake" >"$work/log" 2>&1; then
  fail "a missing resource was not an error"
fi
if codesign --verify --deep --strict "$app" 2>/dev/null; then
  fail "the bundle was signed although its resources were incomplete"
fi
