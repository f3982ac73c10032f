#!/bin/sh
# Makes the Debian package from the build as `cpack -G DEB` does and checks what a person installs: its
# fields (a Depends that brings every library and QML module the program loads, and the tools it runs),
# its files (the user's program alone), and the program unpacked into a clean root, run there with no
# display, loading its libraries from that root and never from the build tree.
#   deb_test.sh BUILD SOURCE QT_QML_DIR QT_PLUGIN_DIR
set -eu
build=$1 source=$2 qml=$3 plugins=$4
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "deb: $tool is missing (dpkg-dev, cmake): skipped"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/baylo-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "deb: $1" >&2; [ -z "${2:-}" ] || echo "$2" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || fail "cpack failed:" "$(cat "$work/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$work/out/baylo_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb") was made:" "$(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
for pair in "Package=baylo" "Version=$version" "Architecture=$arch"; do
  [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
done
depends=$(field Depends)
names=$(echo "$depends" | tr ',|' '\n' | sed 's/(.*//; s/[[:space:]]//g')
needs() { # PACKAGE WHY
  echo "$names" | grep -Fqx "$1" || fail "Depends does not name $1 ($2):" "$depends"
}
# Versioned Qt libraries show that dpkg-shlibdeps read the program and its libraries.
echo "$depends" | grep -Eq 'libqt6core6 \(>= ' || fail "Depends names no versioned Qt 6 library:" "$depends"
needs libqt6quick6 "the window library links Qt Quick"
# Every QML module the screens import, and the modules those import in turn, as the system's Qt has them.
owner() { dpkg -S "$1" 2>/dev/null | sed -n '1s/[:,].*//p'; }
modules=$(grep -rhoE '^[[:space:]]*import [A-Za-z][A-Za-z0-9_.]*' "$source/app" --include='*.qml' |
  awk '$2 != "Baylo" { print $2 }' | sort -u)
[ -n "$modules" ] || fail "no QML imports were found under $source/app"
seen=
while [ -n "$modules" ]; do
  next=
  for module in $modules; do
    case " $seen " in *" $module "*) continue ;; esac
    seen="$seen $module"
    qmldir=$qml/$(echo "$module" | tr . /)/qmldir
    [ -f "$qmldir" ] || fail "the screens import $module, which has no $qmldir"
    package=$(owner "$qmldir")
    [ -n "$package" ] || fail "no Debian package holds $qmldir"
    needs "$package" "QML module $module"
    next="$next $(awk '$1 == "import" || $1 == "depends" { print $2 }' "$qmldir")"
  done
  modules=$next
done
package=$(owner "$plugins/platforms/libqxcb.so")
needs "${package:-?}" "the X11 platform plug-in"
for tool in pgrep ps killall xdg-open; do
  package=$(owner "*/bin/$tool")
  needs "${package:-?}" "the command lines run $tool"
done

# Exactly the user's program, its libraries and its files: nothing of the test build, the stand-in or headers.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
sort >"$work/expected" <<EOF
./usr/bin/baylo
./usr/lib/baylo/libApp.so
./usr/lib/baylo/libbaylo_engine.so
./usr/lib/baylo/libbaylo_window.so
./usr/share/applications/baylo.desktop
./usr/share/icons/hicolor/scalable/apps/baylo.svg
./usr/share/bash-completion/completions/baylo
./usr/share/zsh/site-functions/_baylo
./usr/share/fish/vendor_completions.d/baylo.fish
./usr/share/man/man1/baylo.1
EOF
diff -u "$work/expected" "$work/files" >"$work/diff" || fail "the package's files differ from the program's:" "$(cat "$work/diff")"

root=$work/root
mkdir "$root" "$work/home"
dpkg-deb -x "$deb" "$root"
grep -qx 'Exec=/usr/bin/baylo' "$root/usr/share/applications/baylo.desktop" ||
  fail "the desktop entry does not start /usr/bin/baylo:" "$(grep Exec "$root/usr/share/applications/baylo.desktop")"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/baylo.desktop"
fi

# The unpacked libraries find each other in the root, and nothing comes from the build tree.
libs=$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/baylo" "$root/usr/lib/baylo/libbaylo_window.so")
echo "$libs" | grep -q "libbaylo_engine.so => $root/usr/bin/../lib/baylo/libbaylo_engine.so" ||
  fail "the unpacked program does not load its own libbaylo_engine:" "$libs"
echo "$libs" | grep -q "libApp.so => $root/usr/lib/baylo/libApp.so" ||
  fail "the unpacked window library does not load its own libApp:" "$libs"
! echo "$libs" | grep -Eq "$build|not found" || fail "a library is missing or comes from the build tree:" "$libs"

# The commands run from the root with no display; the loader's record shows where their libraries came from.
for command in --version help; do
  status=0
  (cd "$work/home" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH HOME="$work/home" \
    LD_DEBUG=libs "$root/usr/bin/baylo" $command >"$work/out.txt" 2>"$work/loaded.txt") || status=$?
  [ "$status" -eq 0 ] || fail "baylo $command exited $status:" "$(cat "$work/out.txt"; grep -v '^ *[0-9]*:' "$work/loaded.txt")"
  grep -q "calling init: $root/usr/bin/../lib/baylo/libbaylo_engine.so" "$work/loaded.txt" ||
    fail "baylo $command did not load libbaylo_engine from the unpacked root:" "$(grep 'calling init' "$work/loaded.txt")"
  ! grep 'calling init:' "$work/loaded.txt" | grep -q "$build" ||
    fail "baylo $command loaded a library from the build tree:" "$(grep 'calling init' "$work/loaded.txt")"
  case $command in
    --version) grep -qx "baylo $version" "$work/out.txt" || fail "baylo --version printed:" "$(cat "$work/out.txt")" ;;
    help) grep -q '^  status ' "$work/out.txt" || fail "baylo help lists no commands:" "$(cat "$work/out.txt")" ;;
  esac
done
