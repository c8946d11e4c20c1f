#!/usr/bin/env bash
# The installed game: `cmake --install` into a scratch prefix outside the tree lays out what a Linux
# desktop expects; the game runs from another folder and finds its data from its own path, also after
# the prefix moves; missing or mismatched data is refused with one line and exit 2, writing nothing.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gatewatch-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
id=org.gatewatch.Gatewatch
version=$(head -n1 "$source/VERSION")
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/gatewatch lib/gatewatch/gatewatch-window.so share/gatewatch/VERSION share/applications/$id.desktop \
  share/metainfo/$id.metainfo.xml share/man/man6/gatewatch.6.gz share/icons/hicolor/scalable/apps/$id.svg; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}px icon"
  # The PNG header's width and height (big-endian words at bytes 16 and 20) match the theme folder.
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w $h" = "$size $size" ] || fail "the ${size}px icon is ${w}x${h}"
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
grep -qx "Categories=Game;.*" "$prefix/share/applications/$id.desktop" || fail "desktop entry not in Game"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo lists no release $version"

# The manual page renders without a warning and names every option --help names.
manual=$(zcat "$prefix/share/man/man6/gatewatch.6.gz" | groff -man -Tascii -P-cbou -ww -rLL=200n 2>"$scratch/groff")
[ ! -s "$scratch/groff" ] || fail "manual page: $(cat "$scratch/groff")"
grep -q "gatewatch $version" <<<"$manual" || fail "the manual page is not of version $version"
for option in $("$prefix/bin/gatewatch" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$manual" || fail "the manual page does not name $option"
done

# From a folder outside the tree, with a settings store of its own.
mkdir "$scratch/elsewhere" && cd "$scratch/elsewhere"
"$prefix/bin/gatewatch" --version | grep -q "^gatewatch $version" || fail "--version"
"$prefix/bin/gatewatch" --headless --autoplay 1-2 --seed 1 --data-dir "$scratch/store" >"$scratch/out" ||
  fail "the installed game's bot run: $(tail -n3 "$scratch/out")"
grep -q '"summary":"autoplay","won":2,"levels":2' "$scratch/out" || fail "the bot did not win levels 1-2"

# A moved prefix still finds its own data.
mv "$prefix" "$scratch/moved"
prefix=$scratch/moved
"$prefix/bin/gatewatch" --headless --frames 30 --data-dir "$scratch/store" || fail "the moved prefix"
# ... and its window backend, which a headless run never loads.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$prefix/bin/gatewatch" --window 320x240 --frames 3 \
  --data-dir "$scratch/store" >"$scratch/window" 2>&1 || fail "the moved prefix's window: $(tail -n3 "$scratch/window")"
grep -q "window:" "$scratch/window" || fail "the moved prefix opened no window: $(tail -n3 "$scratch/window")"
# Without its module the window mode says so in one line and plays nothing.
mv "$prefix/lib/gatewatch" "$scratch/module-aside"
code=0
"$prefix/bin/gatewatch" --window 320x240 --frames 3 --data-dir "$scratch/store" 2>"$scratch/err" >/dev/null || code=$?
[ "$code" = 2 ] || fail "no window module: exit $code, not 2"
grep -q "no window backend found" "$scratch/err" || fail "no window module: $(cat "$scratch/err")"
mv "$scratch/module-aside" "$prefix/lib/gatewatch"

# Bad data: one line naming where the game looked, exit 2, and no settings store made (the default
# store would be $XDG_DATA_HOME/gatewatch).
refused() { # refused CASE NEEDLE [env assignments...]
  local name=$1 needle=$2 code=0
  shift 2
  rm -rf "$scratch/xdg"
  env XDG_DATA_HOME="$scratch/xdg" "$@" "$prefix/bin/gatewatch" --headless --frames 5 2>"$scratch/err" || code=$?
  [ "$code" = 2 ] || fail "$name: exit $code, not 2"
  [ "$(wc -l <"$scratch/err")" = 1 ] || fail "$name: not one line: $(cat "$scratch/err")"
  grep -qF -- "$needle" "$scratch/err" || fail "$name: the line does not say '$needle': $(cat "$scratch/err")"
  [ ! -e "$scratch/xdg" ] || fail "$name: something was written to the settings folder"
}
mkdir "$scratch/empty"
refused "an empty override" "'$scratch/empty' (set by GATEWATCH_DATA_DIR)" GATEWATCH_DATA_DIR="$scratch/empty"
echo 0.0.1 >"$prefix/share/gatewatch/VERSION"
refused "data of another version" "version '0.0.1', this game is $version" 
mv "$prefix/share/gatewatch" "$scratch/data-aside"
refused "a prefix without its data" "'$prefix/share/gatewatch' (beside the executable)"
# The development override: the source tree's data, for an installed executable too.
GATEWATCH_DATA_DIR=$source "$prefix/bin/gatewatch" --headless --frames 5 --data-dir "$scratch/store" ||
  fail "GATEWATCH_DATA_DIR=$source"
