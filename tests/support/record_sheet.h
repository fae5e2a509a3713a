#pragma once

// A run record's spreadsheet read back as a reader outside the program
// would: the head block's "name;value" lines by name (UTF-8 names), then the
// lines after the columns' header.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "csv_text.h"
#include "file_bytes.h"
#include "run_history.h"
#include "text_encoding.h"

namespace vorlacim::test {

struct RecordSheet {
  std::map<std::string, std::string> head;  // values as written (Windows-1252)
  std::vector<std::vector<std::string>> lines;
};

inline RecordSheet ReadRecordSheet(const std::filesystem::path& sheet) {
  const auto records = ParseCsv(ReadFileBytes(sheet));
  RecordSheet read;
  EXPECT_FALSE(records.empty()) << sheet;
  if (records.empty()) return read;
  EXPECT_EQ(records[0], std::vector<std::string>{Latin1(kRecordTitle)});
  std::size_t i = 1;
  for (; i < records.size() && records[i].size() == 2; ++i) read.head[Cp1252ToUtf8(records[i][0])] = records[i][1];
  std::vector<std::string> header;
  for (const char* column : kRecordHeader) header.push_back(Latin1(column));
  EXPECT_EQ(records.at(i), std::vector<std::string>{""}) << "an empty line after the head";
  EXPECT_EQ(records.at(i + 1), header);
  read.lines.assign(records.begin() + static_cast<long>(i) + 2, records.end());
  return read;
}

}  // namespace vorlacim::test
