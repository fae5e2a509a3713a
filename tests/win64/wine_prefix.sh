# Sourced by the wine tests that need a prefix of their own.
# copy_prefix FROM TO: a copy of the prefix scripts/test made. Its Windows
# DLLs, which no test changes, are hard links; everything else is copied, so
# that nothing a test writes (registry, C:\norbiqua, Program Files) reaches
# the shared prefix, where other tests run at the same time.
copy_prefix() {
  local from=$1 to=$2 dlls
  mkdir -p "$to"
  tar -C "$from" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 -cf - . |
    tar -C "$to" -xf -
  for dlls in system32 syswow64; do
    if [ -d "$from/drive_c/windows/$dlls" ]; then
      cp -al "$from/drive_c/windows/$dlls" "$to/drive_c/windows/$dlls"
    fi
  done
}
