#!/bin/sh
# Installs the build into a scratch prefix and starts the installed program from there, away from the
# build tree: it must find its own libraries and load every screen.
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/baylo-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

for f in bin/baylo lib/baylo/libApp.so lib/baylo/libbaylo_engine.so \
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

# The libraries must come from the prefix, not the build tree it was installed from.
libs=$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/baylo")
echo "$libs" | grep -q "libApp.so => $prefix/bin/../lib/baylo/libApp.so" ||
  { echo "install: the installed program does not load its own libApp:" >&2; echo "$libs" >&2; exit 1; }
if echo "$libs" | grep -q "$build"; then
  echo "install: the installed program still loads from the build tree:" >&2; echo "$libs" >&2; exit 1
fi
QT_QPA_PLATFORM=offscreen env -u LD_LIBRARY_PATH "$prefix/bin/baylo" --self-test

# The command line runs from the prefix with no display at all, and its completion completes.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH "$prefix/bin/baylo" --version |
  grep -q '^baylo ' || { echo "install: baylo --version failed without a display" >&2; exit 1; }
completed=$(bash -c '. "$1"; COMP_WORDS=(baylo pre); COMP_CWORD=1; _baylo; echo "${COMPREPLY[*]}"
                     COMP_WORDS=(baylo set pos ""); COMP_CWORD=3; _baylo; echo "${COMPREPLY[*]}"' \
             _ "$prefix/share/bash-completion/completions/baylo")
[ "$completed" = "preset
left bottom right" ] || { echo "install: the bash completion completed: $completed" >&2; exit 1; }
