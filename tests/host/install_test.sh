#!/bin/sh
# Installs the build into a scratch prefix and runs the installed program from there, away from the
# build tree: it must find its own libraries, load every screen, keep the window's libraries out of a
# command line, and carry none of the test build's hooks.
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/baylo-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

for f in bin/baylo lib/baylo/libApp.so lib/baylo/libbaylo_engine.so lib/baylo/libbaylo_window.so \
         share/applications/baylo.desktop share/icons/hicolor/scalable/apps/baylo.svg \
         share/bash-completion/completions/baylo share/zsh/site-functions/_baylo \
         share/fish/vendor_completions.d/baylo.fish share/man/man1/baylo.1; do
  [ -e "$prefix/$f" ] || { echo "install: $f is missing" >&2; exit 1; }
done
grep -qx "Exec=$prefix/bin/baylo" "$prefix/share/applications/baylo.desktop" ||
  { echo "install: the desktop entry does not start the installed program" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$prefix/share/applications/baylo.desktop"
fi

# The libraries must come from the prefix, not the build tree it was installed from; the window's come
# with its own library, never with the program.
fail() { echo "install: $1" >&2; [ -z "${2:-}" ] || echo "$2" >&2; exit 1; }
libs=$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/baylo")
echo "$libs" | grep -q "libbaylo_engine.so => $prefix/bin/../lib/baylo/libbaylo_engine.so" ||
  fail "the installed program does not load its own libbaylo_engine:" "$libs"
! echo "$libs" | grep -Eq 'libApp|libQt6(Gui|Quick|Qml|Widgets)' ||
  fail "the program links the window's libraries:" "$libs"
window=$(env -u LD_LIBRARY_PATH ldd "$prefix/lib/baylo/libbaylo_window.so")
echo "$window" | grep -q "libApp.so => $prefix/lib/baylo/libApp.so" ||
  fail "the window library does not load its own libApp:" "$window"
! echo "$libs$window" | grep -Eq "$build|not found" ||
  fail "a library is missing or comes from the build tree:" "$libs$window"

# A command line loads Qt Core and what it needs, not the window: the loader's own record of every library
# it opens, for the commands with and without the Dock (which fails here, having none: only the loading counts).
for command in --version status; do
  loaded=$(cd "$prefix" && env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH HOME="$prefix" LD_DEBUG=libs \
    "$prefix/bin/baylo" $command 2>&1 >/dev/null | grep 'calling init:' || true)
  echo "$loaded" | grep -q 'libQt6Core' || fail "LD_DEBUG shows no libraries for baylo $command:" "$loaded"
  ! echo "$loaded" | grep -Eq 'libApp|libbaylo_window|libQt6(Gui|Quick|Qml|Widgets)' ||
    fail "baylo $command loads the window's libraries:" "$loaded"
done

# The user's program has none of the test build's hooks: the names the bench probe and the log's move read
# from the environment, the self-test's report (whole strings: libApp carries the README, which names them).
for f in "$prefix/bin/baylo" "$prefix"/lib/baylo/*.so; do
  hooks=$(strings -a "$f" | grep -x -e BAYLO_BENCH -e BAYLO_LOG_FILE -e BAYLO_COMMAND_TIME_LIMIT_MS -e 'self-test: %s ok' \
    -e 'self-test: %lld documents, %d failed' || true)
  [ -z "$hooks" ] || fail "$f carries test hooks:" "$hooks"
done

# Every screen loads from the installed libApp: the test build's window library loads it from the prefix.
QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH="$prefix/lib/baylo" "$build/host/baylo_testable" --self-test

# The command line runs from the prefix with no display at all, and its completion completes.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH "$prefix/bin/baylo" --version |
  grep -q '^baylo ' || { echo "install: baylo --version failed without a display" >&2; exit 1; }
completed=$(bash -c '. "$1"; COMP_WORDS=(baylo pre); COMP_CWORD=1; _baylo; echo "${COMPREPLY[*]}"
                     COMP_WORDS=(baylo set pos ""); COMP_CWORD=3; _baylo; echo "${COMPREPLY[*]}"' \
             _ "$prefix/share/bash-completion/completions/baylo")
[ "$completed" = "preset
left bottom right" ] || { echo "install: the bash completion completed: $completed" >&2; exit 1; }
