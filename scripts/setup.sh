#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vireo needs.
# Safe to run again: apt-get skips what is already there.
#   --run   only what building and running the program needs (scripts/run.sh)
# Without root it installs through sudo when there is one; otherwise it says
# exactly what to ask an administrator to install, and fails.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins libgl-dev
  nlohmann-json3-dev libcsv-dev libmnl-dev
  ieee-data
  fonts-ipafont-gothic
  libcap2-bin libcap-dev
  qt6-translations-l10n
  qt6-wayland
)
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  iproute2 nftables iputils-ping iputils-tracepath traceroute fping nmap bind9-host dnsmasq-base arp-scan
  libc-bin util-linux
  xvfb xdotool x11-utils xclip imagemagick openbox libxcb1-dev weston
  clang libclang-rt-dev
  help2man lintian appstream desktop-file-utils man-db bash-completion
)
packages=("${run_packages[@]}")
[ "${1:-}" = "--run" ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    {
      echo "Vireo needs Debian packages that are not installed, and only an administrator"
      echo "can install them (this system has no sudo). Ask an administrator to run, as root:"
      echo
      echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}"
      echo
      echo "then run $0 again."
    } >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
