#pragma once

// The client's functions as data/ calls them on Windows: each one forwards
// through a pointer that LoadClientLibrary resolves in the loaded DLL.

#include <windows.h>

#include <string>

namespace vorlacim::client {

// Resolves every entry point in `library`; returns the name of the first
// one it lacks, or the empty text. The fb_* functions an old gds32.dll
// lacks are optional: their older forms stand in.
std::string ResolveEntryPoints(HMODULE library);

// True once ResolveEntryPoints succeeded.
bool EntryPointsResolved();

}  // namespace vorlacim::client
