# The camera simulator: serial cameras on pseudo-terminals, VISCA over IP and
# the search on loopback. The panel's serial devices are pointed at its lines.
camsim_bin="$build/tools/camsim/camsim"
camsim_udp="${VOREL_CAMSIM_UDP:-127.0.0.1:52381}"
camsim_search="127.0.0.1:${VOREL_SEARCH_PORT:-52380}"
start_bg camsim "$camsim_bin" --udp "$camsim_udp" --search "$camsim_search" \
  --log "$logs/camsim-frames.jsonl"
for _ in $(seq 1 100); do
  grep -q '^ready' "$logs/camsim.log" 2>/dev/null && break
  sleep 0.05
done
if ! grep -q '^ready' "$logs/camsim.log" 2>/dev/null; then
  echo "camsim did not start; see $logs/camsim.log" >&2
else
  board_ini="$root/etc/vorel/board.ini"
  for line in rs232 rs422 rs485; do
    dev="$(sed -n "s/^pty $line //p" "$logs/camsim.log")"
    [[ -n "$dev" ]] || continue
    sed -i "/^$line=/d" "$board_ini"
    sed -i "/^\[board\]/a $line=$dev" "$board_ini"
  done
  echo "camera simulator: VISCA over IP on $camsim_udp, search on $camsim_search;" \
       "serial lines $(sed -n 's/^pty \([a-z0-9]*\) \(.*\)/\1=\2/p' "$logs/camsim.log" | tr '\n' ' ')"
  echo "camera frames: $logs/camsim-frames.jsonl"
fi
