#pragma once

// The client's functions as data/ calls them on Windows: each one forwards
// through a pointer that LoadClientLibrary resolves in the loaded DLL.

#include <functional>
#include <string>

namespace vorlacim::client {

// Resolves every entry point through `find` (the loaded DLL's look-up by
// name, kept in the platform file); returns the name of the first one it
// lacks, or the empty text. The fb_* functions an old gds32.dll lacks are
// optional: their older forms stand in.
using FindEntry = std::function<void*(const char* name)>;
std::string ResolveEntryPoints(const FindEntry& find);

// True once ResolveEntryPoints succeeded.
bool EntryPointsResolved();

}  // namespace vorlacim::client
