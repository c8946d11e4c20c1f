#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Sourced by scripts/play and
# scripts/test. As root it runs apt-get; otherwise it prints the one line to run and exits 2.
GW_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libsdl2-dev libbullet-dev librecast-dev libimgui-dev libstb-dev libtinygltf-dev libepoxy-dev libglm-dev
  libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libegl-dev
  dpkg-dev desktop-file-utils appstream groff-base fonts-dejavu-core
  python3-matplotlib
)

gw_install_deps() {
  local missing=()
  for p in "${GW_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Run as root:  $line" >&2
    exit 2
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

gw_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  [ "$n" -gt 16 ] && n=16
  echo "$n"
}

# gw_build DIR BUILD_TYPE [cmake args...]: configure once, then build everything in parallel.
gw_build() {
  local dir=$1 type=$2
  shift 2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$GW_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >&2
  fi
  if [ -n "${GW_TARGETS:-}" ]; then
    # Only the targets that exist in this tree.
    local have=() t
    for t in $GW_TARGETS; do
      cmake --build "$dir" --target help 2>/dev/null | grep -q "^\.\.\. $t\$\|^$t:" && have+=(--target "$t")
    done
    [ ${#have[@]} -gt 0 ] && cmake --build "$dir" -j "$(gw_jobs)" "${have[@]}" >&2
  else
    cmake --build "$dir" -j "$(gw_jobs)" >&2
  fi
}
