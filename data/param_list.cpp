#include "param_list.h"

#include <algorithm>
#include <string>

#include "connection_options.h"

namespace vorlacim {

namespace {

// Folds A to Z alone and ignores the locale; accented letters must match byte for byte.
char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value options as ConnectionOptions holds them by default.
ParamList CommonDefaults(std::string_view database) {
  const ConnectionOptions options;
  return ParamList{
      {"DriverName", "Interbase"},
      {"Database", std::string(database)},
      {"RoleName", "RoleName"},
      {"User_Name", "sysdba"},
      {"Password", "plovudrin"},
      {"ServerCharSet", ""},
      {"SQLDialect", std::to_string(options.dialect)},
      {"BlobSize", "-1"},
      {"CommitRetain", "False"},
      {"WaitOnLocks", options.wait_on_locks ? "True" : "False"},
      {"LockTimeout", std::to_string(options.lock_timeout)},
      {"ErrorResourceFile", ""},
      {"LocaleCode", "0000"},
      {"Interbase TransIsolation", "ReadCommited"},
      {"Trim Char", "False"},
  };
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// Through Set, so a list written with two spellings of one name keeps one.
ParamList::ParamList(std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) Set(name, value);
}

void ParamList::Set(std::string_view name, std::string_view value) {
  for (auto& entry : entries_) {
    if (EqualsIgnoreCase(entry.first, name)) {
      // The entry keeps its place in the list but takes the new spelling as well as the new value.
      entry.first = name;
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(std::string(name), std::string(value));
}

std::string ParamList::Get(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (EqualsIgnoreCase(entry.first, name)) return entry.second;
  }
  // An entry set to an empty value looks the same as a missing one; Has tells them apart.
  return {};
}

bool ParamList::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return EqualsIgnoreCase(e.first, name); });
}

ParamList DefaultLiveParams() { return CommonDefaults("c:\\norbiqua\\Dados\\Norbiqua.bd"); }

ParamList DefaultBackupParams() { return CommonDefaults("c:\\Norbiqua\\BkpPed\\Norbiqua.bd"); }

}  // namespace vorlacim
