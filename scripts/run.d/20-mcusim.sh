# The knob microcontroller simulator on a pseudo-terminal; the panel's MCU line
# (mcu= in board.ini) is pointed at it before the panel starts.
#
# Turn the knobs from another terminal with tools/mcusim/mcuctl (or any UDP
# client sending one command per datagram to 127.0.0.1:<control port>):
#   mcuctl up1 [n] | down1 [n] | up2 [n] | down2 [n]   knob 1/2 by n detents (1..15)
#   mcuctl push1 | push2 | key CODE                      knob pushes, raw key codes
#   mcuctl spin KNOB DETENTS [MS]                        a run of single detents (negative: down)
#   mcuctl version 1.5                                   announce the firmware version
#   mcuctl ack on|off                                    acknowledge update frames or stay silent
#   mcuctl raw HEX | status | help
# Every frame in either direction is logged to $logs/mcusim-frames.jsonl.
mcusim_bin="$build/tools/mcusim/mcusim"
mcusim_path_file="$root/tmp/mcusim.pty"
mcusim_port_file="$root/tmp/mcusim.port"
rm -f "$mcusim_path_file" "$mcusim_port_file"
start_bg mcusim "$mcusim_bin" --path-file "$mcusim_path_file" --port-file "$mcusim_port_file" \
  --control-port "${VOREL_MCUSIM_PORT:-0}" --log "$logs/mcusim-frames.jsonl" \
  --image-out "$root/tmp/mcusim-image.bin"
for _ in $(seq 1 100); do
  [[ -s "$mcusim_path_file" && -s "$mcusim_port_file" ]] && break
  sleep 0.05
done
if [[ ! -s "$mcusim_path_file" ]]; then
  echo "mcusim did not start; see $logs/mcusim.log" >&2
else
  board_ini="$root/etc/vorel/board.ini"
  mcu_dev="$(cat "$mcusim_path_file")"
  sed -i '/^mcu=/d' "$board_ini"
  sed -i "/^\[board\]/a mcu=$mcu_dev" "$board_ini"
  export VOREL_MCUSIM_PORT_FILE="$mcusim_port_file"
  echo "MCU simulator: line $mcu_dev, control udp 127.0.0.1:$(cat "$mcusim_port_file")"
  echo "  turn the knobs: VOREL_MCUSIM_PORT_FILE=$mcusim_port_file $here/tools/mcusim/mcuctl up1 2"
  echo "  MCU frames: $logs/mcusim-frames.jsonl"
  # The firmware announces its version once the panel is listening.
  ( sleep 3; "$here/tools/mcusim/mcuctl" version "${VOREL_MCU_VERSION:-1.5}" >/dev/null 2>&1 || true ) &
fi
