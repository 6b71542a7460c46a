#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: it only installs what is
# missing, and says plainly what to do when it cannot.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  libglm-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libstb-dev fonts-dejavu-core xvfb xauth
  libbullet-dev librecast-dev
  libpq-dev postgresql postgresql-client
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "setup: cannot install ${missing[*]}: not root and no sudo." >&2
    echo "setup: ask an administrator to run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: this is not a Debian-like system (no apt-get); install by hand: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y -q "${missing[@]}"; then
  $SUDO apt-get update -q || true
  if ! $SUDO apt-get install -y -q "${missing[@]}"; then
    echo "setup: apt-get could not install ${missing[*]}; check the network and the package sources." >&2
    exit 1
  fi
fi
