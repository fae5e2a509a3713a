#include "interrupts.h"

#include "client_shutdown.h"

namespace vorlacim {

// Refusing alone is not enough on POSIX (see client_shutdown.h): the signals
// are also kept from the client's handler, blocked in every thread by the
// constructor.
void Interrupts::KeepClientConnections() const { RefuseClientShutdownOnSignal(); }

}  // namespace vorlacim
