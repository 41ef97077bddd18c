#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and runs with, when missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev sqlite3
  libxlsxwriter-dev libgsf-1-dev libfreexl-dev liborcus-dev libixion-dev libboost-dev
  fonts-noto-cjk qt6-translations-l10n
  # Tests read our exports with other programs, render printed PDFs and drive windows under Xvfb.
  libreoffice-calc-nogui poppler-utils xvfb xauth xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
