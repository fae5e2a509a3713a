#!/usr/bin/env bash
# vorlacim-cli.exe under wine: its help, a usage error, and whole runs over a
# stations table in code page 850 against the fbclient.dll double, in which
# no backup database can be opened. Checks the error-log file byte for byte
# (Windows-1252, CR LF) and the database strings the client was handed.
# Without a usable client it says what is missing and exits 2.
# An old gds32.dll alone (no fb_* functions) serves as the client.
# Usage: cli_smoke_test.sh EXE FBCLIENT_DLL STATIONS_TABLE WORK_DIR FBCLIENT_DLL_OTHER BITS GDS32_DLL
# (FBCLIENT_DLL_OTHER: the double built for the other bitness; BITS: the program's, 64 or 32;
# GDS32_DLL: the double as an old gds32.dll)
set -euo pipefail
exe=$1 dll=$2 stations=$3 work=$4 dll_other=$5 bits=$6 gds32=$7
other_bits=$((96 - bits))
: "${WINEPREFIX:?the wine prefix is set up by scripts/test}"
export WINEDEBUG=-all LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
# A folder named with letters outside ASCII: the arguments must arrive whole.
config_dir="$work/Configuração"
mkdir -p "$work/bin" "$work/dados" "$config_dir"
cp "$exe" "$dll" "$work/bin/"
cp "$stations" "$work/dados/estacoes.DB"
printf '[Aliases]\r\nNORBIQUA=%s\r\n' "$(winpath "$work/dados")" >"$config_dir/vorlacim.ini"
cp "$config_dir/vorlacim.ini" "$work/bin/vorlacim.ini"  # the default place: beside the program
cli=$work/bin/$(basename "$exe")
log_dir=$WINEPREFIX/drive_c/norbiqua
mkdir -p "$log_dir"
# The two backups on drive C exist (the double cannot open them); the share
# does not, so the run tells it with the same lines without asking the client.
for folder in norbiqua/Bkpped Farmácia/Caixa01/Bkpped; do
  mkdir -p "$WINEPREFIX/drive_c/$folder"
  : >"$WINEPREFIX/drive_c/$folder/norbiqua.bd"
done
error_log=$log_dir/ErrosDoVorlacim.txt
export VORLACIM_FBCLIENT_DOUBLE_LOG
VORLACIM_FBCLIENT_DOUBLE_LOG=$(winpath "$work/attached.txt")

# --help: exit 0, the text in UTF-8.
status=0
wine "$cli" --help >"$work/help.txt" 2>"$work/help.err" || status=$?
[ "$status" -eq 0 ] || fail "--help exited $status"
grep -q '^Uso: vorlacim-cli' "$work/help.txt" || fail "--help printed no usage"
grep -q 'período' "$work/help.txt" || fail "--help text is not UTF-8"

# A usage error: exit 2, the message and the way to the help on standard error.
status=0
wine "$cli" --bogus 01/02/24 >"$work/usage.txt" 2>"$work/usage.err" || status=$?
[ "$status" -eq 2 ] || fail "a usage error exited $status"
grep -q 'opção desconhecida: --bogus' "$work/usage.err" || fail "no usage message: $(cat "$work/usage.err")"

# No client, or one of the other bitness, beside the program (and none on the
# system's search path): exit 2 before anything is read, the first line
# naming what was found, the others where it looked and what to install: for
# a 32-bit program on 64-bit Windows, the system folder it is sent to.
system='C:\windows\system32'
[ "$bits" = 32 ] && system='C:\windows\syswow64'
for client in none other-bitness; do
  alone=$work/$client
  mkdir -p "$alone"
  cp "$exe" "$work/bin/vorlacim.ini" "$alone/"
  [ "$client" = other-bitness ] && cp "$dll_other" "$alone/fbclient.dll"
  folder=$(winpath "$alone")
  case $client in
    none) first="vorlacim-cli: Não encontrei o cliente do Firebird (fbclient.dll ou gds32.dll)." ;;
    other-bitness) first="vorlacim-cli: O fbclient.dll encontrado em $folder\\fbclient.dll é de $other_bits bits, e este programa é de $bits bits." ;;
  esac
  printf '%s\n' "$first" \
    "Procurei na pasta do programa ($folder), na pasta do sistema ($system), na pasta do Windows e nas pastas do PATH." \
    "Instale o cliente do Firebird de $bits bits (o instalador do Firebird, componente \"client\"), ou copie o fbclient.dll de $bits bits, com os arquivos que vêm ao lado dele, para a pasta do programa." \
    >"$alone/expected.err"
  status=0
  wine "$alone/$(basename "$exe")" 01/02/24 15/02/24 >"$alone/out.txt" 2>"$alone/err.txt" || status=$?
  [ "$status" -eq 2 ] || fail "$client client: exit $status"
  [ ! -s "$alone/out.txt" ] || fail "$client client: a run log was written"
  diff <(tr -d '\r' <"$alone/err.txt") "$alone/expected.err" >&2 || fail "$client client: the message differs"
done

# The run log every run below must write.
sep="  $(printf '%.0s*' {1..93})"
expected_lines=(
  "Encontrei 4 pastas para rastrear."
  "  Estação local: C:\\Norbiqua\\Bkpped"
  "  Estação 01...: C:\\Farmácia\\Caixa01\\Bkpped"
  "  Estação 03...: \\\\CAIXA3\\norbiqua\\Bkpped"
  "  "
)
backups=("C:\\Norbiqua\\Bkpped\\norbiqua.bd" "C:\\Farmácia\\Caixa01\\Bkpped\\norbiqua.bd"
         "\\\\CAIXA3\\norbiqua\\Bkpped\\norbiqua.bd")
for db in "${backups[@]}"; do
  expected_lines+=("Rastreando o BD $db" "$sep" "  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM $db" "$sep"
                   "  Não encontrei pedidos em $db no período informado.")
done
expected_lines+=("   " "  Procedimento concluído")
printf '%s\r\n' "${expected_lines[@]}" | iconv -f UTF-8 -t CP1252 >"$work/expected-log.txt"
# The live database first: the run attaches it once, at its start.
printf '%s\n' '127.0.0.1:C:\norbiqua\dados\norbiqua.bd' "${backups[@]:0:2}" |
  iconv -f UTF-8 -t CP1252 >"$work/expected-attached.txt"

run() {  # name, the program, then its arguments
  local name=$1 cli=$2
  shift 2
  # A previous file, which the run must replace.
  printf 'old\r\n' >"$error_log"
  rm -f "$work/attached.txt"
  local status=0
  wine "$cli" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  # 5: no backup could be opened, so what they hold did not arrive.
  [ "$status" -eq 5 ] || fail "$name exited $status: $(cat "$work/$name.err")"
  cmp -s "$error_log" "$work/expected-log.txt" || {
    fail "$name: the error-log file differs from the expected"
    diff <(od -c "$work/expected-log.txt") <(od -c "$error_log" 2>/dev/null) | head -20 >&2 || true
  }
  # The client gets each backup string as the run log shows it: backslashes
  # kept, "á" as the one Windows-1252 byte 0xE1.
  cmp -s "$work/attached.txt" "$work/expected-attached.txt" ||
    fail "$name: the client was handed $(od -c "$work/attached.txt" 2>/dev/null | head -5)"
  # The console's text mode ends lines with CR LF.
  tr -d '\r' <"$work/$name.out" | grep -q '^  Estação 01...: C:\\Farmácia\\Caixa01\\Bkpped$' ||
    fail "$name: the console output is not the run log in UTF-8"
}

run with-config "$cli" --config "$(winpath "$config_dir/vorlacim.ini")" 01/02/24 15/02/24
# Settings beside the program.
run beside-the-program "$cli" 01/02/24 15/02/24
# An old gds32.dll as the only client: its isc_interprete words the failures.
mkdir -p "$work/gds32"
cp "$exe" "$work/bin/vorlacim.ini" "$gds32" "$work/gds32/"
run gds32 "$work/gds32/$(basename "$exe")" 01/02/24 15/02/24
grep -q 'Detalhe: I/O error during "CreateFile (open)" operation (double)' "$work/gds32.err" ||
  fail "gds32: the client's own message is missing: $(cat "$work/gds32.err")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "vorlacim-cli.exe under wine: all checks passed"
