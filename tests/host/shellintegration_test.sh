#!/bin/bash
# scripts/install-shell-integration against a stand-in Baylo.app, into a stand-in Homebrew prefix and a
# scratch HOME: what it links, what it skips, what it leaves alone and what it takes away again.
set -eu
script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/baylo-shell.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "shell integration: $*" >&2; exit 1; }
# Where `$1` points, or nothing when it is not a link.
target() { if [ -L "$1" ]; then readlink "$1"; fi; }

app=$work/Apps/Baylo.app
mkdir -p "$app/Contents/MacOS" "$app/Contents/Resources" "$work/brew/bin" "$work/home" "$work/cellar/etc/bash_completion.d"
printf '#!/bin/sh\necho "baylo 9.9"\n' >"$app/Contents/MacOS/Baylo"
chmod +x "$app/Contents/MacOS/Baylo"
echo '.TH BAYLO 1' >"$app/Contents/Resources/baylo.1"
echo 'complete -F _baylo baylo' >"$app/Contents/Resources/baylo.bash"
printf '#!/bin/sh\n[ "$1" = --prefix ] && echo %s\n' "$work/cellar" >"$work/brew/bin/brew"
chmod +x "$work/brew/bin/brew"
plain=/usr/bin:/bin
run() { env -i HOME="$work/home" PATH="$1" bash "$script" "${@:2}" >"$work/out" 2>&1; }

# With Homebrew: into its prefix; the completions the bundle lacks are skipped, and said so.
run "$work/brew/bin:$plain" "$app" || { cat "$work/out"; fail "the first run failed"; }
res=$app/Contents/Resources
[ "$(target "$work/cellar/bin/baylo")" = "$app/Contents/MacOS/Baylo" ] || fail "bin/baylo: $(target "$work/cellar/bin/baylo")"
[ "$("$work/cellar/bin/baylo")" = "baylo 9.9" ] || fail "the linked program does not run"
[ "$(target "$work/cellar/share/man/man1/baylo.1")" = "$res/baylo.1" ] || fail "the manual is not linked"
[ "$(target "$work/cellar/etc/bash_completion.d/baylo")" = "$res/baylo.bash" ] ||
  fail "the bash completion is not linked where Homebrew's bash completion reads"
[ ! -e "$work/cellar/share/zsh/site-functions/_baylo" ] && [ ! -L "$work/cellar/share/zsh/site-functions/_baylo" ] ||
  fail "a zsh completion the bundle does not have was linked"
grep -q "^linked $work/cellar/bin/baylo -> $app/Contents/MacOS/Baylo\$" "$work/out" || fail "it did not say what it linked"
grep -q "^skipped the zsh completion: the bundle has no Contents/Resources/_baylo\$" "$work/out" &&
  grep -q "^skipped the fish completion" "$work/out" || fail "it did not say what it skipped: $(cat "$work/out")"
grep -q "is not on PATH" "$work/out" || fail "it did not say that the prefix's bin is off PATH"

# Again, once the bundle has the zsh and fish completions and the manual's link pointed elsewhere (a moved app).
echo '#compdef baylo' >"$res/_baylo"
echo 'complete -c baylo' >"$res/baylo.fish"
ln -sfn /elsewhere/baylo.1 "$work/cellar/share/man/man1/baylo.1"
run "$work/cellar/bin:$work/brew/bin:$plain" "$app" || { cat "$work/out"; fail "the second run failed"; }
[ "$(target "$work/cellar/share/zsh/site-functions/_baylo")" = "$res/_baylo" ] || fail "the zsh completion is not linked"
[ "$(target "$work/cellar/share/fish/vendor_completions.d/baylo.fish")" = "$res/baylo.fish" ] ||
  fail "the fish completion is not linked"
[ "$(target "$work/cellar/share/man/man1/baylo.1")" = "$res/baylo.1" ] || fail "a stale link was not replaced"
grep -q "fpath=" "$work/out" || fail "it did not say how zsh finds the completion"
if grep -q "is not on PATH" "$work/out"; then fail "it asked for a PATH that already holds the prefix"; fi

# Without Homebrew: into ~/.local. A file in the way is left as it is, reported, and the rest is linked.
mkdir -p "$work/home/.local/bin"
echo 'my own' >"$work/home/.local/bin/baylo"
if run "$plain" "$app"; then fail "a file in the way was not an error"; fi
[ "$(cat "$work/home/.local/bin/baylo")" = "my own" ] || fail "a file in the way was changed"
grep -q "left $work/home/.local/bin/baylo as it is" "$work/out" || fail "the file in the way was not reported"
[ "$(target "$work/home/.local/share/zsh/site-functions/_baylo")" = "$res/_baylo" ] &&
  [ "$(target "$work/home/.local/share/bash-completion/completions/baylo")" = "$res/baylo.bash" ] ||
  fail "the rest was not linked into ~/.local"

# --remove takes away the links into the bundle and nothing else.
ln -sfn /elsewhere/baylo.fish "$work/home/.local/share/fish/vendor_completions.d/baylo.fish"
run "$plain" --remove "$app" || { cat "$work/out"; fail "--remove failed"; }
for f in share/man/man1/baylo.1 share/bash-completion/completions/baylo share/zsh/site-functions/_baylo; do
  [ ! -L "$work/home/.local/$f" ] || fail "--remove left $f"
done
[ "$(target "$work/home/.local/share/fish/vendor_completions.d/baylo.fish")" = /elsewhere/baylo.fish ] ||
  fail "--remove took a link that is not the bundle's"
[ "$(cat "$work/home/.local/bin/baylo")" = "my own" ] || fail "--remove changed a file that is not a link"

# No bundle where it looks by default: an error that says how to name it.
if run "$plain"; then fail "it ran without a Baylo.app"; fi
grep -q "name it" "$work/out" || fail "no hint where there is no Baylo.app: $(cat "$work/out")"
