#!/usr/bin/env bash
# vorlacim-setup.exe's choice of programs by the client it finds, silent, each
# case in a prefix of its own: where the client lies, its file name and its
# bitness decide which pair goes in and what the setup records, and the
# installed vorlacim-cli.exe then starts with that client. The last cases are
# a 32-bit Windows (a prefix of wine32 alone), where the setup itself has to
# start and only the 32-bit programs can run.
# Usage: setup_choice_test.sh SETUP_EXE FBCLIENT_DLL_64 FBCLIENT_DLL_32 WORK_DIR WIN32_PREFIX
# (WIN32_PREFIX: the 32-bit prefix, made there once when missing)
set -euo pipefail
setup=$1 dll64=$2 dll32=$3 work=$4 prefix32=$5
: "${WINEPREFIX:?the wine prefix is set up by scripts/test}"
source "$(dirname "$0")/wine_prefix.sh"
silent_wine_test "$work"
base64=$WINEPREFIX
if [ ! -f "$prefix32/system.reg" ]; then
  rm -rf "$prefix32"
  WINEARCH=win32 WINEPREFIX=$prefix32 wineboot --init >"$work/wineboot.out" 2>&1 ||
    { echo "no 32-bit prefix: $(cat "$work/wineboot.out")" >&2; exit 1; }
  WINEPREFIX=$prefix32 wineserver -w
fi
installer=$work/$(basename "$setup")
cp "$setup" "$installer"
trap 'wineserver -k 2>/dev/null || true' EXIT

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlacim'
firebird_key='HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances'
firebird32='C:\Program Files (x86)\Firebird\Firebird_3_0'

# Windows' bitness | the clients placed (bits:folder:file, folder one of
# system32, syswow64, install or firebird32: a 32-bit Firebird, named in the
# 32-bit registry) | the programs' bitness | the folder recorded | the
# installed vorlacim-cli.exe's exit status (1: it ran and met the sample
# settings' missing stations folder; 2: no client).
cases=(
  '64|32:syswow64:fbclient.dll|32|C:\windows\SysWOW64|1'
  '64|64:system32:fbclient.dll 32:syswow64:fbclient.dll|64|C:\windows\system32|1'
  '64|32:syswow64:gds32.dll|32|C:\windows\SysWOW64|1'
  '64|32:install:gds32.dll|32|C:\Vorlacim|1'
  "64|32:firebird32:fbclient.dll|32|$firebird32|1"
  '32|32:system32:fbclient.dll|32|C:\windows\system32|1'
  '32||32||2'
)

n=0
for row in "${cases[@]}"; do
  IFS='|' read -r windows clients bits folder cli_status <<<"$row"
  n=$((n + 1))
  name="case $n (Windows of $windows bits, clients: ${clients:-none})"
  export WINEPREFIX=$work/prefix-$n
  if [ "$windows" = 64 ]; then copy_prefix "$base64" "$WINEPREFIX"; else copy_prefix "$prefix32" "$WINEPREFIX"; fi
  view=()
  [ "$windows" = 64 ] && view=(/reg:64)
  c=$WINEPREFIX/drive_c
  for client in $clients; do
    IFS=: read -r client_bits where file <<<"$client"
    case $where in
      system32 | syswow64) target=$c/windows/$where ;;
      install) target=$c/Vorlacim ;;
      firebird32)
        target="$c/Program Files (x86)/Firebird/Firebird_3_0"
        wine reg add "$firebird_key" /v DefaultInstance /d "$firebird32\\" /f /reg:32 >/dev/null 2>&1 ||
          fail "$name: could not write the Firebird key" ;;
    esac
    mkdir -p "$target"
    if [ "$client_bits" = 64 ]; then cp "$dll64" "$target/$file"; else cp "$dll32" "$target/$file"; fi
  done

  status=0
  wine "$installer" /S '/D=C:\Vorlacim' >"$work/install-$n.out" 2>&1 || status=$?
  wineserver -w
  expected_status=0
  [ -z "$clients" ] && expected_status=2
  [ "$status" -eq "$expected_status" ] || fail "$name: the setup exited $status"

  recorded() { wine reg query "$key" /v "$1" "${view[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
  [ "$(recorded Programas)" = "$bits bits" ] || fail "$name: recorded \"$(recorded Programas)\", not $bits bits"
  [ "$(recorded ClienteFirebird)" = "$folder" ] || fail "$name: the client recorded as \"$(recorded ClienteFirebird)\""
  machine='PE32 executable'
  [ "$bits" = 64 ] && machine='PE32+ executable'
  for program in vorlacim.exe vorlacim-cli.exe; do
    file "$c/Vorlacim/$program" | grep -q "$machine" || fail "$name: $(file "$c/Vorlacim/$program")"
  done
  if [[ $clients == *firebird32* ]]; then
    cmp -s "$dll32" "$c/Vorlacim/fbclient.dll" || fail "$name: the Firebird folder's client was not copied beside the programs"
  fi

  status=0
  wine 'C:\Vorlacim\vorlacim-cli.exe' 01/02/24 15/02/24 >"$work/cli-$n.out" 2>"$work/cli-$n.err" || status=$?
  [ "$status" -eq "$cli_status" ] || fail "$name: the installed vorlacim-cli.exe exited $status: $(cat "$work/cli-$n.err")"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
done

checks_passed "vorlacim-setup.exe's choice of programs under wine"
