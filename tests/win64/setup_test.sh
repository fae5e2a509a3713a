#!/usr/bin/env bash
# vorlacim-setup.exe under wine, silent, in a prefix of its own: the first
# install (files, the guide as HTML with its pictures, Start-menu shortcuts,
# Uninstall key; no Firebird client anywhere: the install completes and ends
# with status 2), a reinstall over an edited
# vorlacim.ini with a client in the Firebird folder the registry names (the
# settings kept, the client copied beside the programs, which then read the
# sample settings), and the silent uninstall, which keeps the settings.
# Its choice of programs by the client's bitness: setup_choice_test.sh.
# Usage: setup_test.sh SETUP_EXE SAMPLE_INI FBCLIENT_DLL WORK_DIR [GUIDE_HTML]
set -euo pipefail
setup=$1 sample=$2 dll=$3 work=$4 guide=${5:-}
: "${WINEPREFIX:?the wine prefix is set up by scripts/test}"
source "$(dirname "$0")/wine_prefix.sh"
silent_wine_test "$work"
base=$WINEPREFIX
export WINEPREFIX=$work/prefix
copy_prefix "$base" "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

dir="$WINEPREFIX/drive_c/Program Files/Vorlacim"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorlacim"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlacim'
programs=(vorlacim.exe vorlacim-cli.exe uninstall.exe)
[ -n "$guide" ] && programs+=(guia-do-operador.html)
installer=$work/$(basename "$setup")
cp "$setup" "$installer"

install() {  # what the run is, the exit status it must end with, more arguments
  local status=0
  wine "$installer" /S "${@:3}" >"$work/install.out" 2>&1 || status=$?
  wineserver -w
  [ "$status" -eq "$2" ] || fail "$1: the setup exited $status"
}

# What the setup recorded: where it found the client, which programs went in.
recorded() {
  wine reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
recorded_client() { recorded ClienteFirebird; }

# 1. The first install: no Firebird client on the machine. It completes and
# says so with status 2.
install "first install" 2
for f in "${programs[@]}" vorlacim.ini; do [ -f "$dir/$f" ] || fail "first install: $f missing"; done
if [ -n "$guide" ]; then
  cmp -s "$guide" "$dir/guia-do-operador.html" || fail "the guide differs from the built one"
  grep -q '<meta charset="utf-8">' "$dir/guia-do-operador.html" || fail "the guide does not say its encoding"
  grep -q 'id="parte-do-técnico"' "$dir/guia-do-operador.html" || fail "the guide's own links have no anchors"
  pictures=$(grep -o '<img src="[^"]*"' "$dir/guia-do-operador.html" | sed 's/<img src="//; s/"$//')
  [ -n "$pictures" ] || fail "the guide shows no pictures"
  for picture in $pictures; do [ -s "$dir/$picture" ] || fail "the guide's picture $picture was not installed"; done
  # The shortcut opens the HTML file itself, in the browser.
  strings -el "$menu/Guia do operador.lnk" | grep -q 'guia-do-operador\.html$' ||
    fail "the guide's shortcut does not open the HTML guide"
else
  [ ! -e "$dir/guia-do-operador.html" ] || fail "a guide installed that the tree lacks"
fi
cmp -s "$sample" "$dir/vorlacim.ini" || fail "first install: vorlacim.ini is not the sample"
! grep -qv $'\r$' "$dir/vorlacim.ini" || fail "the sample vorlacim.ini has lines without CR LF"
# The program's name in the menu is the guide's.
[ -f "$menu/Restauração de Pedidos.lnk" ] || fail "no Start-menu shortcut \"Restauração de Pedidos\""
[ -z "$guide" ] || grep -q 'Restauração de Pedidos' "$dir/guia-do-operador.html" || fail "the guide names the program otherwise"
[ ! -e "$dir/fbclient.dll" ] || fail "a client appeared from nowhere"
[ -z "$(recorded_client)" ] || fail "a client recorded where none is: $(recorded_client)"
wine reg query "$key" /v UninstallString /reg:64 >"$work/key.txt" 2>&1 || fail "no Uninstall key"
grep -q 'uninstall.exe' "$work/key.txt" || fail "Uninstall key: $(cat "$work/key.txt")"

# 2. The technician's own settings, and a client in the Firebird instance folder.
printf '[Aliases]\r\nNORBIQUA=C:\\norbiqua\\editado\r\n' >"$dir/vorlacim.ini"
cp "$dir/vorlacim.ini" "$work/edited.ini"
firebird="$WINEPREFIX/drive_c/Program Files/Firebird/Firebird_3_0"
mkdir -p "$firebird"
cp "$dll" "$firebird/fbclient.dll"
printf 'runtime' >"$firebird/msvcr100.dll"
wine reg add 'HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances' /v DefaultInstance \
  /d 'C:\Program Files\Firebird\Firebird_3_0\' /f /reg:64 >/dev/null 2>&1 || fail "could not write the Firebird key"
install "reinstall" 0
[ "$(recorded_client)" = 'C:\Program Files\Firebird\Firebird_3_0' ] || fail "the client recorded as \"$(recorded_client)\""
cmp -s "$work/edited.ini" "$dir/vorlacim.ini" || fail "the reinstall overwrote the edited vorlacim.ini"
cmp -s "$dll" "$dir/fbclient.dll" || fail "the client of the Firebird folder was not copied"
[ -f "$dir/msvcr100.dll" ] || fail "the client's runtime was not copied"
# The installed program finds its client and reads the settings beside it:
# the stations folder named there is missing, a failure of the run (exit 1),
# where a settings error would exit 2.
status=0
wine "$dir/vorlacim-cli.exe" 01/02/24 15/02/24 >"$work/cli.out" 2>"$work/cli.err" || status=$?
[ "$status" -eq 1 ] || fail "the installed vorlacim-cli.exe exited $status: $(cat "$work/cli.err")"
grep -q 'editado' "$work/cli.err" || fail "the installed program did not read its settings: $(cat "$work/cli.err")"

# 3. The silent uninstall re-runs itself from %TEMP% and returns at once.
wine "$dir/uninstall.exe" /S >"$work/uninstall.out" 2>&1 || fail "the uninstaller exited $?"
wineserver -w
for f in "${programs[@]}" fbclient.dll msvcr100.dll imagens; do [ ! -e "$dir/$f" ] || fail "uninstall left $f"; done
cmp -s "$work/edited.ini" "$dir/vorlacim.ini" || fail "the uninstall did not keep vorlacim.ini"
[ ! -e "$menu" ] || fail "uninstall left the Start-menu folder"
! wine reg query "$key" /reg:64 >/dev/null 2>&1 || fail "uninstall left the Uninstall key"

checks_passed "vorlacim-setup.exe under wine"
