#pragma once

// Private to data/: a fetched row's values read out of the client's output
// buffers, and each result column's description in our own terms.

#include <ibase.h>

#include <string>

#include "fb_handles.h"
#include "result_set.h"

namespace vorlacim::fb {

ResultColumn DescribeColumn(const XSQLVAR& var);

// The value of `var` in the row just fetched; a BLOB is read whole through
// `db` and `tr`. Throws DatabaseError for a type this program cannot read.
CellValue ReadCell(const XSQLVAR& var, Database& db, Transaction& tr, const std::string& sql);

}  // namespace vorlacim::fb
