/*
 * Tries the prepared form of a key query first, then its literal text on the same connection after
 * a refusal.
 */
#include "key_read.h"

#include "database_error.h"

namespace vorlacim {

ResultSet SelectByKey(PreparedQuery& prepared, const KeyQuery& query) {
  try {
    return prepared.Select(query.Params());
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DatabaseError&) {
    // The literal form decides.
  }
  return prepared.GetConnection().Select(query.Text());
}

}  // namespace vorlacim
