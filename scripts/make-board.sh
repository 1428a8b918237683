#!/usr/bin/env bash
# Makes a fresh simulated board under the folder given (created if missing):
# the board's folder tree, a board.ini, the sysfs files the panel reads.
# Usage: make-board.sh ROOT
set -euo pipefail
root="${1:?usage: make-board.sh ROOT}"
mkdir -p "$root"/{oem/.config,oem/usr/bin,oem/updates,mnt/udisk,home,tmp,var/log,etc/vorel,etc/init.d,opt/UI}
mkdir -p "$root/sys/class/backlight/backlight" "$root/sys/class/net/eth0"
echo 200 >"$root/sys/class/backlight/backlight/brightness"
echo "02:00:00:00:00:01" >"$root/sys/class/net/eth0/address"
# The board's screen images: our own drawings stand in for them on a simulated board.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cp -n "$here"/panel/ui/images/*.png "$root/opt/UI/" 2>/dev/null || true
[[ -f "$root/etc/init.d/RkLunch.sh" ]] || printf '#!/bin/sh\n# board start script (simulated)\n' >"$root/etc/init.d/RkLunch.sh"
cat >"$root/etc/vorel/board.ini" <<INI
[board]
interface=eth0
searchAddress=127.0.0.1
searchPort=${VOREL_SEARCH_PORT:-52380}
udpPort=${VOREL_UDP_PORT:-52388}
cameraUser=admin
cameraPassword=nbvxq
INI
