#!/usr/bin/env bash
# Installs, on a Debian 12 machine, every Debian package that building, running
# and testing tessary needs. Packages already present are left alone; the ones
# that are missing are named before they are installed.
set -euo pipefail

build_packages=(
  g++ cmake ninja-build pkg-config
  libgtk-3-dev libxfixes-dev libwebkit2gtk-4.1-dev libepoxy-dev libegl-dev libgl-dev
  libharfbuzz-dev libfreetype-dev libicu-dev libgit2-dev libenchant-2-dev
  libtomlplusplus-dev nlohmann-json3-dev libspdlog-dev libcurl4-openssl-dev
  libzip-dev libcmark-gfm-dev libcmark-gfm-extensions-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
run_packages=(hunspell-en-us libgl1-mesa-dri)
test_packages=(xvfb xauth xdotool xclip openbox imagemagick x11-utils poppler-utils clang libclang-rt-14-dev)

missing=()
for package in "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: every package is already installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_prefix=()
if [ "$(id -u)" -ne 0 ]; then sudo_prefix=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_prefix[@]}" apt-get update -qq
"${sudo_prefix[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
