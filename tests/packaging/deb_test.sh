#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes gatewatch_<version>_<arch>.deb whose Depends name the
# libraries the game links (from dpkg-shlibdeps) and the font its window uses, laid out under /usr;
# the game unpacked from it (stripped, and away from /usr) plays headless and opens its window (the
# window backend is a module of the package, loaded from beside the executable's folder).
# usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gatewatch-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
version=$(head -n1 "$source/VERSION")
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log") ||
  fail "cpack: $(tail -n5 "$scratch/cpack.log")"
deb=$scratch/out/gatewatch_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libsdl2-2.0-0 libsqlite3-0 libbullet fonts-dejavu-core libgl1 libegl1; do
  grep -q "\b$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in section games"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/gatewatch ./usr/share/gatewatch/VERSION ./usr/share/applications/org.gatewatch.Gatewatch.desktop \
  ./usr/share/man/man6/gatewatch.6.gz ./usr/share/icons/hicolor/256x256/apps/org.gatewatch.Gatewatch.png \
  ./usr/lib/gatewatch/gatewatch-window.so; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done

dpkg-deb -x "$deb" "$scratch/root"
cd "$scratch"
"$scratch/root/usr/bin/gatewatch" --headless --autoplay 1 --seed 2 --data-dir "$scratch/store" >"$scratch/bot" ||
  fail "the packaged game's bot run: $(tail -n3 "$scratch/bot")"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$scratch/root/usr/bin/gatewatch" --window 320x240 --frames 3 \
  --data-dir "$scratch/store" >"$scratch/window" 2>&1 || fail "the packaged game's window: $(tail -n3 "$scratch/window")"
