// The bridge's own cost of one call: times N round trips of isc_sqlcode,
// which the host answers without the server, through the fbclient.dll that
// scripts/win64-run puts in place. Prints microseconds per call.
// Usage (under scripts/win64-run): bridge_ping.exe [N]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <ibase.h>

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  HMODULE client = LoadLibraryW(L"fbclient.dll");
  using SqlCode = ISC_LONG(ISC_EXPORT*)(const ISC_STATUS*);
  const auto sqlcode =
      client != nullptr ? reinterpret_cast<SqlCode>(reinterpret_cast<void*>(GetProcAddress(client, "isc_sqlcode"))) : nullptr;
  if (sqlcode == nullptr) {
    std::fprintf(stderr, "bridge_ping: no fbclient.dll with isc_sqlcode\n");
    return 2;
  }
  const ISC_STATUS status[] = {isc_arg_gds, isc_lock_conflict, isc_arg_end};
  sqlcode(status);  // connects
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) sqlcode(status);
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
  std::printf("%.1f\n", us / n);
  return 0;
}
