# The web service, with its data under the simulated board's /oem.
web_bin="$build/web/vorelv3-web"
web_port="${VOREL_WEB_PORT:-8080}"
HOME="$root/oem" TMPDIR="$root/tmp" start_bg web "$web_bin" -port "$web_port"
sleep 1
settings="$root/oem/vorelv3-web.DATA/settings.json"
echo "web app: http://127.0.0.1:$web_port/"
if [[ -f "$settings" ]]; then
  admin_pw="$(sed -n 's/.*"adminPassword"[[:space:]]*:[[:space:]]*"\([^"]*\)".*/\1/p' "$settings")"
  echo "login: admin / $admin_pw   (from $settings)"
fi
echo "web service log: $logs/web.log and $root/oem/vorelv3-web.DATA/log/"
