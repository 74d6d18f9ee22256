#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(cmake ninja-build g++ make python3 libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev tmux screen console-setup-linux strace)
# PSF, gzip and PNG: the libraries' headers, and kbd and Pillow to check what they write.
packages+=(zlib1g-dev libpng-dev kbd python3-pil)
# What scripts/measure-convert.py compares with and measures by.
packages+=(bdf2psf time)
# BDF: X11's bdftopcf and Terminus, turned into BDF by pcf2bdf, as independent checks.
packages+=(xfonts-utils xfonts-terminus pcf2bdf)
# FreeType's headers and the fonts its tests check against.
packages+=(libfreetype-dev fonts-unifont unifont fonts-terminus-otb fonts-dejavu-core)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
