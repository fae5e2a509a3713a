/*
 * Runs a key query with bound values and, if that is refused, again as literal text on the same
 * connection.
 */
#include "key_read.h"

#include "database_error.h"

namespace vorlacim {

ResultSet SelectByKey(PreparedQuery& prepared, const KeyQuery& query) {
  try {
    return prepared.Select(query.Params());
  } catch (const DatabaseError& error) {
    if (IsConnectionLost(error)) throw;
  }
  return prepared.GetConnection().Select(query.Text());
}

}  // namespace vorlacim
