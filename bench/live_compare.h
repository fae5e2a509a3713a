#pragma once

#include <iosfwd>
#include <string>

namespace vorlacim::bench {

// Compares two live databases of the five tables, every row, column by
// column: the rows of each table in key order, each cell's kind and value.
// Writes the first differences to `out`; returns how many rows differ
// (a row only one side holds counts as one).
long CompareLiveDatabases(const std::string& a, const std::string& b, const std::string& password, std::ostream& out);

}  // namespace vorlacim::bench
