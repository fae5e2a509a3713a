#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlacim {

// A connection's name-value parameter list. Names are matched without regard
// to letter case; setting a value replaces the entry under its new spelling,
// so setting "DataBase" on a list holding "Database" leaves one entry.
class ParamList {
 public:
  using Entry = std::pair<std::string, std::string>;

  ParamList() = default;
  ParamList(std::initializer_list<Entry> entries);

  void Set(std::string_view name, std::string_view value);
  // The empty text when the list has no such entry.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Both connections' defaults, as an installation finds them.
ParamList DefaultLiveParams();
ParamList DefaultBackupParams();

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace vorlacim
