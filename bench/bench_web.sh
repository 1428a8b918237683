#!/usr/bin/env bash
# Web service core figures: idle resident memory, and /version throughput with wrk at 64
# connections next to nginx serving a file of the same size, in the same run.
# Usage: bench/bench_web.sh [build-dir]   (installs wrk and nginx with apt-get when missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${VOREL_BUILD_DIR:-$here/build}}"
bin="$build/web/vorelv3-web"
duration="${BENCH_DURATION:-10}"
conns=64

missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v nginx >/dev/null || [[ -x /usr/sbin/nginx ]] || missing+=(nginx)
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
[[ -x "$bin" ]] || cmake --build "$build" --target vorelv3-web

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

work="$(mktemp -d /tmp/bench_web.XXXXXX)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/home" "$work/tmp" "$work/www"

web_port="$(free_port)"
HOME="$work/home" TMPDIR="$work/tmp" "$bin" -port "$web_port" >"$work/web.out" 2>&1 &
web_pid=$!; pids+=("$web_pid")
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$web_port/version" >/dev/null && break; sleep 0.1; done
curl -sf "http://127.0.0.1:$web_port/version" >"$work/www/version.json"
sleep 2
rss_kb="$(awk '/^VmRSS/ {print $2}' /proc/$web_pid/status)"
echo "web service idle RSS: $((rss_kb / 1024)).$(( (rss_kb % 1024) * 10 / 1024 )) MB ($rss_kb kB; target <= 10 MB)"

nginx_port="$(free_port)"
cat >"$work/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx.err warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nb; proxy_temp_path $work/np; fastcgi_temp_path $work/nf;
  uwsgi_temp_path $work/nu; scgi_temp_path $work/ns;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
"$nginx_bin" -c "$work/nginx.conf" -p "$work" 2>>"$work/nginx.err" &
pids+=("$!")
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$nginx_port/version.json" >/dev/null && break; sleep 0.1; done
echo "reply body: $(wc -c <"$work/www/version.json") bytes from both"

rps() { wrk -t2 -c"$conns" -d"${duration}s" --latency "$1" | tee "$work/wrk.last" | awk '/Requests\/sec/ {print $2}'; }
web_rps="$(rps "http://127.0.0.1:$web_port/version")"
grep -E '50%|99%' "$work/wrk.last" | sed 's/^/  vorelv3-web latency /'
nginx_rps="$(rps "http://127.0.0.1:$nginx_port/version.json")"
grep -E '50%|99%' "$work/wrk.last" | sed 's/^/  nginx latency /'
echo "/version with $conns connections: vorelv3-web $web_rps req/s, nginx (same-size file) $nginx_rps req/s"
awk -v a="$web_rps" -v b="$nginx_rps" 'BEGIN { printf "throughput ratio vorelv3-web/nginx: %.2f\n", a / b }'
rss_kb="$(awk '/^VmRSS/ {print $2}' /proc/$web_pid/status)"
echo "web service RSS after the load: $((rss_kb / 1024)) MB"
