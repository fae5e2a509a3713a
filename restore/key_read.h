#pragma once

#include "key_query.h"
#include "prepared_query.h"
#include "result_set.h"

namespace vorlacim {

// A query by key, run through `prepared` (made with query.Prepared()) with
// the query's values. Where the server refuses the prepared form for these
// values (a key longer than its column cannot be bound, while the literal
// compares and finds nothing), the literal text decides, so that the outcome
// is always the literal's. A lost connection is not refused: it ends here.
ResultSet SelectByKey(PreparedQuery& prepared, const KeyQuery& query);

}  // namespace vorlacim
