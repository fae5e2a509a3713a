#include "live_inserts.h"

#include <algorithm>

#include "database_error.h"
#include "fb_status.h"

namespace vorlacim {
namespace {

// The server converts a bound value to its column before the statement runs
// and wraps a failed conversion in a general "Dynamic SQL Error"; the
// literal's assignment fails with the same codes without it. The refusal is
// told as the literal's would be, with the literal statement.
DatabaseError AsLiteralRefusal(const DatabaseError& error, const std::string& literal) {
  const std::vector<std::intptr_t>& codes = error.codes();
  const std::vector<std::string>& lines = error.lines();
  if (codes.size() < 3 || codes[0] != isc_dsql_error || codes[1] != isc_sqlerr || lines.size() < 3) {
    return DatabaseError(error.call(), lines, error.gdscode(), error.sqlcode(), literal, codes);
  }
  std::vector<std::intptr_t> own(codes.begin() + 2, codes.end());
  const int sqlcode = fb::SqlCodeOf(own);
  const std::intptr_t gdscode = own.front();
  return DatabaseError(error.call(), {lines.begin() + 2, lines.end()}, gdscode, sqlcode, literal, std::move(own));
}

}  // namespace

PreparedQuery& LiveInserts::InsertOf(const InsertTemplate& tmpl) {
  for (Prepared& p : prepared_) {
    if (p.tmpl == &tmpl) return *p.insert;
  }
  prepared_.push_back({&tmpl, std::make_unique<PreparedQuery>(live_, ParameterisedInsert(tmpl))});
  return *prepared_.back().insert;
}

void LiveInserts::Run(const InsertTemplate& tmpl, std::span<const InsertValue> values) {
  const unsigned dialect = live_.Options().dialect;
  const bool bound = !literal_only_ && std::all_of(values.begin(), values.end(), [dialect](const InsertValue& v) {
    return TravelsAsParameter(v, dialect);
  });
  if (!bound) {
    live_.ExecuteDirect(BuildInsert(tmpl, values));
    return;
  }
  params_.clear();
  for (const InsertValue& v : values) params_.push_back(v.param);
  try {
    InsertOf(tmpl).Execute(params_);
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DatabaseError& error) {
    throw AsLiteralRefusal(error, BuildInsert(tmpl, values));
  }
}

}  // namespace vorlacim
