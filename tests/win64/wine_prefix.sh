# Sourced by the wine tests that need a prefix of their own.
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
