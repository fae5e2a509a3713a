# Sourced by the wine tests that need a prefix of their own (and a display).
# copy_prefix FROM TO: a copy of the prefix scripts/test made. Its Windows
# DLLs, which no test changes, are hard links; everything else is copied, so
# that nothing a test writes (registry, C:\norbiqua, Program Files) reaches
# the shared prefix. Other tests run in that prefix meanwhile: its
# C:\norbiqua is theirs and left out, and a file they change or remove while
# it is read is taken as it is (wineserver replaces its registry files whole).
copy_prefix() {
  local from=$1 to=$2 dlls
  mkdir -p "$to"
  tar -C "$from" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 \
    --exclude=./drive_c/norbiqua --ignore-failed-read --warning=no-file-changed --warning=no-file-removed \
    -cf - . | tar -C "$to" -xf - || true
  for dlls in system32 syswow64; do
    if [ -d "$from/drive_c/windows/$dlls" ]; then
      cp -al "$from/drive_c/windows/$dlls" "$to/drive_c/windows/$dlls"
    fi
  done
  [ -f "$to/system.reg" ] && [ -f "$to/user.reg" ] && [ -d "$to/drive_c/windows/system32" ] || {
    echo "copy_prefix: $to is incomplete" >&2
    return 1
  }
}

# window_prefix FROM TO DIR: copy_prefix for a window's test, with the frame
# drawn by wine itself and its Marlett font, and a fresh Xvfb that picks a
# free display itself (no race with other X servers starting beside it), no
# window manager; DISPLAY is set and the Xvfb's pid is in $xvfb. Its files
# go in DIR.
window_prefix() {
  local from=$1 to=$2 dir=$3
  copy_prefix "$from" "$to" || return 1
  # Without a window manager wine draws the frame and caption itself.
  printf '\n[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n' >>"$to/user.reg"
  # Marlett, which wine draws the frame's buttons with: Debian's wine does not
  # look where fonts-wine puts it. (Its Tahoma stays out: wine measures it
  # wider than it draws it.)
  cp /usr/share/wine/fonts/marlett.ttf "$to/drive_c/windows/Fonts/"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    kill "$xvfb" 2>/dev/null
    return 1
  fi
  export DISPLAY=:$(cat "$dir/display")
}

# silent_wine_test WORK_DIR: what the headless wine tests share: wine quiet,
# no display, a fresh WORK_DIR, and fail, which tells and counts a failed
# check for checks_passed WHAT at the end.
silent_wine_test() {
  export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  failures=0
  rm -rf "$1"
  mkdir -p "$1"
}
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
checks_passed() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
  echo "$1: all checks passed"
}
