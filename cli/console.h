#pragma once

// The command line and the console, which Windows spells differently.

#include <string>
#include <vector>

namespace vorlacim {

// The arguments after the program name. On Windows they are read from the
// UTF-16 command line and given as UTF-8, which std::filesystem::path reads
// back losslessly there; argv would hold the ANSI code page and lose what
// it lacks. Elsewhere they are argv's bytes.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// For the life of the program the console shows our UTF-8 output as text:
// on Windows it switches the console's output code page to UTF-8 and puts
// the previous one back at the end (the console outlives us). Nothing to do
// elsewhere.
class ConsoleSession {
 public:
  ConsoleSession();
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

 private:
  unsigned previous_code_page_ = 0;
};

}  // namespace vorlacim
