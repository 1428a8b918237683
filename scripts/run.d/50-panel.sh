# The panel program, in a window when a display is there, otherwise on Qt's VNC platform.
panel_bin="$build/panel/VORELV2"
if [[ -n "${DISPLAY:-}" ]]; then
  panel_platform="xcb"
  panel_how="in a window on $DISPLAY"
else
  vnc_port="${VOREL_VNC_PORT:-5900}"
  panel_platform="vnc:size=480x850:port=$vnc_port"
  panel_how="with a VNC viewer at 127.0.0.1:$vnc_port (e.g. vncviewer 127.0.0.1::$vnc_port)"
fi
# The panel runs with the board root as working directory, as on the board.
start_bg panel env -C "$root" HOME="$root/oem" QT_QPA_PLATFORM="$panel_platform" "$panel_bin"
echo "panel program: look at it $panel_how; log: $logs/panel.log"
