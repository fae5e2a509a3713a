#!/usr/bin/env bash
# vorlacim.exe under wine, driven by window_driver.exe in the same prefix, in
# a fresh Xvfb with no window manager. The program runs from a folder of its
# own with its settings beside it, over a stations table in code page 850,
# against the fbclient.dll double (no backup opens; the test program makes
# each attachment wait, so that a run lasts long enough to stop).
# Usage: window_test.sh VORLACIM_EXE DRIVER_EXE FBCLIENT_DLL STATIONS_TABLE WORK_DIR [SCREENSHOT_PNG]
set -euo pipefail
exe=$1 driver=$2 dll=$3 stations=$4 work=$5 screenshot=${6:-}
: "${WINEPREFIX:?the wine prefix is set up by scripts/test}"
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work/bin" "$work/dados"
cp "$exe" "$driver" "$dll" "$work/bin/"
cp "$stations" "$work/dados/estacoes.DB"
printf '[Aliases]\r\nNORBIQUA=%s\r\n' "$(winpath "$work/dados")" >"$work/bin/vorlacim.ini"
# For --config: a stations folder that does not exist (a failure that ends
# the run), and a section no settings file has (a settings error).
printf '[Aliases]\r\nNORBIQUA=%s\r\n' "$(winpath "$work/nenhuma")" >"$work/bin/sem-estacoes.ini"
printf '[Pedidos]\r\n' >"$work/bin/malformada.ini"
# The program alone, with its settings and no client beside it.
mkdir -p "$work/sem-cliente"
cp "$exe" "$work/bin/vorlacim.ini" "$work/sem-cliente/"

# A prefix of its own: its own wineserver, started here with this display,
# and its own C:\norbiqua.
source "$(dirname "$0")/wine_prefix.sh"
base=$WINEPREFIX
export WINEPREFIX=$work/prefix
window_prefix "$base" "$WINEPREFIX" "$work"
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
mkdir -p "$WINEPREFIX/drive_c/norbiqua"
# The backups on drive C exist, so that each is handed to the client double,
# which makes it wait; the share does not.
for folder in norbiqua/Bkpped Farmácia/Caixa01/Bkpped; do
  mkdir -p "$WINEPREFIX/drive_c/$folder"
  : >"$WINEPREFIX/drive_c/$folder/norbiqua.bd"
done

args=("$(winpath "$work/bin/$(basename "$exe")")" 'C:\norbiqua\ErrosDoVorlacim.txt')
[ -n "$screenshot" ] && args+=("$(winpath "$screenshot")")

status=0
wine "$work/bin/$(basename "$driver")" "${args[@]}" || status=$?
wineserver -w
exit $status
