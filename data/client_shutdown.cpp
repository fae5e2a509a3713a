#include "client_shutdown.h"

#include <ibase.h>

#include "fb_status.h"

namespace vorlacim {
namespace {

// 0 lets the shutdown go on; anything else, asked for confirmation, cancels it.
int ConfirmShutdown(const int reason, const int mask, void* /*arg*/) {
  return (mask & fb_shut_confirmation) != 0 && reason == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

void RefuseClientShutdownOnSignal() {
  fb::Status status;
  fb_shutdown_callback(status, ConfirmShutdown, fb_shut_confirmation, nullptr);
  fb::check(status, "fb_shutdown_callback");
}

}  // namespace vorlacim
