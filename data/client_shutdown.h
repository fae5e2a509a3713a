#pragma once

namespace vorlacim {

// The Firebird client takes SIGINT and SIGTERM for itself: it shuts every
// connection down, so the statement in flight fails with "connection
// shutdown" and the order in hand is left half restored. After this call the
// client asks first and is refused a shutdown whose reason is a signal; the
// program handles the signal itself. Throws DatabaseError if the client
// refuses the registration.
//
// Refusing is not enough on its own: a signal that reached the client's
// handler, even refused, left the embedded engine spinning in the next
// detach (seen with the Debian client 3.0). So the process's Interrupts
// (process/) also keep the signals away from the client's handler: blocked in
// every thread from the start and taken by sigwait on a thread of its own.
void RefuseClientShutdownOnSignal();

}  // namespace vorlacim
