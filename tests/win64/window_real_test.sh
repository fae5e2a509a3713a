#!/usr/bin/env bash
# vorlacim.exe in real runs, through the bridge to the tests' server, driven
# by window_driver.exe as window_test.sh does: the bench's pharmacy of 2,000
# orders laid out as the prefix's drive C, settings beside the program with
# no [Drives], as on the pharmacy's machine. A whole run over the half live
# database (the pane is the error-log file, the summary's counts are the
# Debian program's on the same database; its picture is taken), then over
# the empty one Parar in the middle and the close question answered Sim:
# afterwards no row of an order is in the live database without its header,
# which the run inserts last.
# Usage: window_real_test.sh VORLACIM_EXE DRIVER_EXE BENCH_GEN DEBIAN_CLI WORK_DIR [SCREENSHOT_PNG]
set -euo pipefail
exe=$1 driver=$2 gen=$3 debian_cli=$4 work=$5 screenshot=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
: "${WINEPREFIX:?the wine prefix is set up by scripts/test}"
port=${VORLACIM_TEST_FB_PORT:?the server of the tests}
password=${VORLACIM_TEST_FB_PASSWORD:?the server of the tests}
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work/bin"
dir=$work/pharmacy
"$gen" pharmacy "$dir" --orders 2000 --port "$port" --password "$password" >/dev/null
read -r first last <"$dir/period"
live=$dir/c/norbiqua/dados/norbiqua.bd
reset_live() {  # a fresh copy, renamed in: never a file the server holds
  cp "$dir/live-$1.bd" "$live.tmp" && mv -f "$live.tmp" "$live"
}

# What the Debian program counts on the half state.
reset_live half
"$debian_cli" --config "$dir/vorlacim.ini" "$first" "$last" >/dev/null 2>"$work/debian.err" || true
counts=$(sed -n 's/^Resumo: \(.* restaurados\);.*/\1/p' "$work/debian.err")
[ -n "$counts" ] || { echo "the Debian run restored nothing: $(cat "$work/debian.err")" >&2; exit 1; }

source "$here/wine_prefix.sh"
base=$WINEPREFIX
export WINEPREFIX=$work/prefix
window_prefix "$base" "$WINEPREFIX" "$work"
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
for entry in "$dir"/c/*; do ln -s "$entry" "$WINEPREFIX/drive_c/$(basename "$entry")"; done
cp "$exe" "$driver" "$work/bin/"
# The bench's settings without their [Drives] section, which comes last.
sed '/^\[Drives\]/,$d; s/$/\r/' "$dir/vorlacim.ini" >"$work/bin/vorlacim.ini"


program=$(winpath "$work/bin/$(basename "$exe")")
drive=$work/bin/$(basename "$driver")
status=0
reset_live half
"$root/scripts/win64-run" --server "$port" "$drive" --real "$program" 'C:\norbiqua\ErrosDoVorlacim.txt' \
  "$(winpath "${screenshot:-$work/real-run.png}")" "${first//\//}" "${last//\//}" "$counts" || status=$?
reset_live empty
"$root/scripts/win64-run" --server "$port" "$drive" --real-stops "$program" 'C:\norbiqua\ErrosDoVorlacim.txt' \
  "${first//\//}" "${last//\//}" || status=$?

# Every order whole: no delivery, item, formula or component without its
# order's header, and some orders restored.
cat >"$work/whole.sql" <<'SQL'
SET LIST ON;
SELECT
  (SELECT COUNT(*) FROM ENTREGAR e WHERE NOT EXISTS
     (SELECT 1 FROM PEDIDOS p WHERE p.ESTACAO = e.ESTACAO AND p.NPEDIDO = e.PEDIDO)) +
  (SELECT COUNT(*) FROM ITENS i WHERE NOT EXISTS
     (SELECT 1 FROM PEDIDOS p WHERE p.ESTACAO = i.ESTACAO AND p.NPEDIDO = i.NPEDIDO)) +
  (SELECT COUNT(*) FROM PEDIFORM f WHERE NOT EXISTS
     (SELECT 1 FROM PEDIDOS p WHERE p.ESTACAO = f.ESTACAO AND p.NPEDIDO = f.NPEDIDO)) +
  (SELECT COUNT(*) FROM COMPEDID c WHERE NOT EXISTS
     (SELECT 1 FROM PEDIDOS p WHERE p.ESTACAO = c.ESTACAO AND p.NPEDIDO = c.NPEDIDO)) AS PARTS_WITHOUT_HEADER,
  (SELECT COUNT(*) FROM PEDIDOS) AS HEADERS
FROM RDB$DATABASE;
SQL
isql-fb -q -user SYSDBA -password "$password" "127.0.0.1/$port:$live" -i "$work/whole.sql" >"$work/whole.txt"
parts=$(awk '$1 == "PARTS_WITHOUT_HEADER" { print $2 }' "$work/whole.txt")
headers=$(awk '$1 == "HEADERS" { print $2 }' "$work/whole.txt")
if [ "$parts" != 0 ] || [ "${headers:-0}" -eq 0 ]; then
  echo "FAIL: after the stops, $parts rows without their header, $headers headers" >&2
  status=1
fi
exit $status
