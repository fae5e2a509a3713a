#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sql_param.h"

namespace vorlacim {

// A query by key written two ways at once: the literal text, with its values
// rendered into it, and the same query with a "?" for each value and the
// values apart. The "?" text is the same for every key, so one prepared
// query serves them all; the literal text is what a report shows.
class KeyQuery {
 public:
  KeyQuery& Sql(std::string_view piece);     // the same in both
  KeyQuery& Quoted(std::string_view value);  // '...' with apostrophes doubled
  KeyQuery& Bare(std::string_view value);    // as it stands (a number's digits)

  const std::string& Text() const { return text_; }
  const std::string& Prepared() const { return prepared_; }
  const std::vector<SqlParam>& Params() const { return params_; }

 private:
  std::string text_;
  std::string prepared_;
  std::vector<SqlParam> params_;
};

}  // namespace vorlacim
