#pragma once

// Files for the stations table tests: the real Paradox tables, copies of
// them with bytes changed, and a folder to put them in.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace vorlacim {

inline const std::filesystem::path kFixtures = VORLACIM_PARADOX_FIXTURES;

// CONTACTS.DB: header 0x800 bytes, three 2 KiB blocks chained 1 -> 2 -> 3.
inline constexpr std::size_t kBlock1 = 0x800;
inline constexpr std::size_t kBlock3 = 0x800 + 2 * 0x800;
// Where a format 4.0 or later header records the table's code page.
inline constexpr std::size_t kCodePageAt = 0x6A;

// A hang in a table read would stall the whole run; die loudly instead.
class HangGuard {
 public:
  explicit HangGuard(std::chrono::seconds limit)
      : watchdog_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fputs("\nstations tests: a table read hung, aborting\n", stderr);
            std::_Exit(3);
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    watchdog_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread watchdog_;
};

using TempDir = test::TempFolder;

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path WriteFile(const std::filesystem::path& dir, const std::vector<unsigned char>& bytes) {
  const std::filesystem::path file = dir / "estacoes.DB";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

inline void PutU16(std::vector<unsigned char>& b, std::size_t at, unsigned value) {
  b.at(at) = static_cast<unsigned char>(value & 0xFF);
  b.at(at + 1) = static_cast<unsigned char>(value >> 8);
}

inline void PutU32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t value) {
  PutU16(b, at, value & 0xFFFF);
  PutU16(b, at + 2, value >> 16);
}

}  // namespace vorlacim
