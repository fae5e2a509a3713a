#include "live_inserts.h"

#include <algorithm>

#include "attachment_params.h"

namespace vorlacim {

PreparedQuery& LiveInserts::InsertOf(const InsertTemplate& tmpl) {
  for (Prepared& p : prepared_) {
    if (p.tmpl == &tmpl) return *p.insert;
  }
  prepared_.push_back({&tmpl, std::make_unique<PreparedQuery>(live_, ParameterisedInsert(tmpl))});
  return *prepared_.back().insert;
}

void LiveInserts::Run(const InsertTemplate& tmpl, std::span<const InsertValue> values) {
  const unsigned dialect = fb::DialectOf(live_.Params());
  const bool bound = !literal_only_ && std::all_of(values.begin(), values.end(), [dialect](const InsertValue& v) {
    return TravelsAsParameter(v, dialect);
  });
  if (!bound) {
    live_.ExecuteDirect(BuildInsert(tmpl, values));
    return;
  }
  params_.clear();
  for (const InsertValue& v : values) params_.push_back(v.param);
  InsertOf(tmpl).Execute(params_);
}

}  // namespace vorlacim
