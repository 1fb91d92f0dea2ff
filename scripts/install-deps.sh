#!/usr/bin/env bash
# Installs the Debian packages the client and its tests need. Runs without questions as root;
# as another user it prints the apt-get line to run instead.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format lld
  clang libclang-rt-14-dev
  nlohmann-json3-dev
  libcurl4-openssl-dev
  libboost-dev
  libssl-dev
  libsqlite3-dev
  libfribidi-dev
  libfreetype-dev fonts-noto-core
  libpng-dev libjpeg62-turbo-dev
  libpugixml-dev
  libidn2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev
  time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
