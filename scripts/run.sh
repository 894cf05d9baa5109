#!/usr/bin/env bash
# Builds Vireo, installs it (its helper vireo-probe, and nothing else, gets
# cap_net_raw when run as root)
# and starts it. As root it installs into /usr/local, otherwise into ~/.local;
# VIREO_PREFIX chooses another place. The window never runs as root: under
# sudo it starts as the user who called sudo; as root otherwise it only
# installs and says how to start it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --run
if [ "$(id -u)" -eq 0 ]; then default_prefix=/usr/local; else default_prefix="$HOME/.local"; fi
prefix="${VIREO_PREFIX:-$default_prefix}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build --target vireo -j"$(nproc)"
cmake --install build
if [ "$(id -u)" -ne 0 ]; then
  exec "$prefix/bin/vireo" "$@"
fi

user="${SUDO_USER:-}"
if [ -z "$user" ] || [ "$user" = root ] || ! home=$(getent passwd "$user" | cut -d: -f6) || [ -z "$home" ]; then
  echo "Installed into $prefix. Start it as an ordinary user, not as root: $prefix/bin/vireo"
  exit 0
fi
# sudo keeps DISPLAY and XAUTHORITY; the Wayland socket is in the user's
# runtime folder, which sudo's environment does not name.
uid=$(id -u "$user")
environment=(HOME="$home" USER="$user" LOGNAME="$user")
if [ -d "/run/user/$uid" ]; then environment+=(XDG_RUNTIME_DIR="/run/user/$uid"); fi
for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY QT_QPA_PLATFORM LANG LC_ALL; do
  if [ -n "${!name:-}" ]; then environment+=("$name=${!name}"); fi
done
echo "Installed into $prefix; starting it as $user"
exec runuser -u "$user" -- env "${environment[@]}" "$prefix/bin/vireo" "$@"
