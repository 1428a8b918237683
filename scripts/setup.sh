#!/usr/bin/env bash
# Installs what the build, the run and the tests need and is missing. Idempotent, no questions.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev libqt5serialport5-dev
  librestinio-dev libasio-dev libhttp-parser-dev libfmt-dev
  libcpp-httplib-dev nlohmann-json3-dev libssl-dev libcpp-jwt-dev libspdlog-dev libarchive-dev
  googletest libgtest-dev
  xvfb iproute2 busybox procps openssl
  nodejs npm chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node/npm may come from elsewhere on a developer machine; only ask apt when the tools are absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]:-}"
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: missing Debian packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# npm projects: the browser app and the browser tests. `npm ci` only when the lock changed.
# A copy of each installed tree is kept per lock file under $npm_keep, so a machine that
# installed it once can set up a fresh clone again while the registry cannot be reached.
npm_keep="${VOREL_NPM_KEEP:-/var/cache/vorel-npm}"
for dir in web/frontend tests/browser; do
  d="$here/$dir"
  [[ -f "$d/package.json" ]] || continue
  stamp="$d/node_modules/.vorel-lock-stamp"
  want="$(sha256sum "$d/package-lock.json" 2>/dev/null | cut -d' ' -f1 || true)"
  kept="$npm_keep/${dir//\//_}-$want.tar.gz"
  if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$want" ]]; then
    echo "setup: npm ci in $dir"
    registry_host="$(npm config get registry 2>/dev/null | sed -E 's#^[a-z]+://([^/:]+).*#\1#')"
    if [[ -f "$kept" ]] && ! getent hosts "$registry_host" >/dev/null 2>&1; then
      echo "setup: npm registry not reachable; using the copy installed earlier on this machine ($kept)"
      rm -rf "$d/node_modules"
      tar -xzf "$kept" -C "$d"
    elif (cd "$d" && timeout 300 npm ci --prefer-offline --no-audit --no-fund --loglevel=error \
          --fetch-timeout=60000 --fetch-retries=2); then
      echo "$want" >"$stamp"
    elif [[ -f "$kept" ]]; then
      echo "setup: npm registry not reachable; using the copy installed earlier on this machine ($kept)"
      rm -rf "$d/node_modules"
      tar -xzf "$kept" -C "$d"
    else
      echo "setup: npm ci failed in $dir and no earlier copy is kept on this machine" >&2
      exit 1
    fi
  fi
  if [[ ! -f "$kept" ]] && mkdir -p "$npm_keep" 2>/dev/null; then
    tar -czf "$kept.part" -C "$d" node_modules && mv "$kept.part" "$kept" || rm -f "$kept.part"
  fi
done
