/*
 * Holds the entries in three places that follow one another: the spool, the encoded batch in
 * pending_, and memory_. Add fills the batch and Spool writes it out; after a failed write
 * KeepInMemory moves the batch to memory_ and later entries join it there. Read walks the three in
 * that order, so an entry keeps its index wherever it lies. Public methods take the mutex and
 * private ones expect it held; it is not recursive, so a sink or reader must not call back into
 * the log.
 */
#include "run_log.h"

#include <array>

namespace vorlacim {
namespace {

// Entries are written to the spool a batch at a time.
constexpr std::size_t kSpoolBatch = 64 * 1024;
constexpr std::size_t kLengthBytes = 4;

// A 300-byte entry is preceded by 2C 01 00 00. Shifting keeps the form independent of the
// machine's byte order.
void Encode(std::string& out, std::string_view entry) {
  const auto n = static_cast<std::uint32_t>(entry.size());
  for (std::size_t i = 0; i < kLengthBytes; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  out.append(entry);
}

std::uint32_t DecodeLength(const unsigned char* bytes) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < kLengthBytes; ++i) n |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return n;
}

// Calls `each` with every entry encoded in `bytes`.
template <typename Each>
void ForEachEncoded(std::string_view bytes, Each each) {
  std::size_t at = 0;
  while (at + kLengthBytes <= bytes.size()) {
    const std::uint32_t n = DecodeLength(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    at += kLengthBytes;
    // The view points into `bytes` and is good only during the call.
    each(bytes.substr(at, n));
    at += n;
  }
}

}  // namespace

void RunLog::Clear() {
  const std::lock_guard lock(mutex_);
  spool_.reset();
  spool_failed_ = false;
  spooled_ = 0;
  spool_end_ = 0;
  pending_.clear();
  pending_count_ = 0;
  memory_.clear();
  memory_.shrink_to_fit();
  // The position belongs to the spool just dropped and would be wrong for the next one.
  read_entries_ = 0;
  read_offset_ = 0;
  closed_ = false;
}

void RunLog::Append(std::string entry) {
  const std::lock_guard lock(mutex_);
  if (!closed_) Add(std::move(entry));
}

void RunLog::CloseWith(const std::vector<std::string>& last) {
  const std::lock_guard lock(mutex_);
  // Only the first call's last words are kept. They go in under one lock, so no other thread's
  // entry falls between them.
  if (closed_) return;
  for (const std::string& entry : last) Add(entry);
  closed_ = true;
}

void RunLog::Add(std::string entry) {
  if (spool_failed_) {
    memory_.push_back(std::move(entry));
    // `entry` has been moved from, so the sink gets the stored copy.
    if (sink_) sink_(memory_.back());
    return;
  }
  Encode(pending_, entry);
  ++pending_count_;
  if (sink_) sink_(entry);
  if (pending_.size() >= kSpoolBatch) Spool();
}

void RunLog::Spool() {
  if (pending_.empty()) return;
  if (!spool_) spool_ = OpenSpoolFile();
  // Read moves the same file position, so each write first seeks back to the end of the whole
  // entries.
  if (!spool_ || !SeekFromStart(spool_.get(), spool_end_) ||
      std::fwrite(pending_.data(), 1, pending_.size(), spool_.get()) != pending_.size() ||
      std::fflush(spool_.get()) != 0) {
    KeepInMemory();
    return;
  }
  // Counted only after write and flush both succeed; a half-written batch lies past spool_end_ and
  // is never read.
  spool_end_ += static_cast<std::int64_t>(pending_.size());
  spooled_ += pending_count_;
  pending_.clear();
  pending_count_ = 0;
}

// What was spooled whole stays readable; nothing more is written there.
void RunLog::KeepInMemory() {
  spool_failed_ = true;
  ForEachEncoded(pending_, [this](std::string_view entry) { memory_.emplace_back(entry); });
  pending_.clear();
  pending_.shrink_to_fit();
  pending_count_ = 0;
}

bool RunLog::Read(std::size_t from, const Reader& each, std::size_t* size) const {
  const std::lock_guard lock(mutex_);
  if (size != nullptr) *size = spooled_ + pending_count_ + memory_.size();
  std::size_t index = 0;
  if (from < spooled_) {
    std::int64_t offset = 0;
    // Entries vary in length, so an index gives no offset. If the last read ended at 500, reading
    // from 500 seeks straight there, but reading from 200 starts again at 0 and skips 200 entries.
    if (read_entries_ <= from) {
      index = read_entries_;
      offset = read_offset_;
    }
    if (!SeekFromStart(spool_.get(), offset)) return false;
    std::string entry;
    std::array<unsigned char, kLengthBytes> length{};
    for (; index < spooled_; ++index) {
      if (std::fread(length.data(), 1, length.size(), spool_.get()) != length.size()) return false;
      entry.resize(DecodeLength(length.data()));
      if (std::fread(entry.data(), 1, entry.size(), spool_.get()) != entry.size()) return false;
      offset += static_cast<std::int64_t>(kLengthBytes + entry.size());
      if (index >= from) each(entry);
    }
    // Reached only when the whole spool was read, so a failed read leaves the old position in
    // place.
    read_entries_ = index;
    read_offset_ = offset;
  }
  index = spooled_;
  ForEachEncoded(pending_, [&](std::string_view entry) {
    if (index++ >= from) each(entry);
  });
  for (const std::string& entry : memory_) {
    if (index++ >= from) each(entry);
  }
  return true;
}

std::vector<std::string> RunLog::Entries() const {
  std::vector<std::string> entries;
  Read(0, [&entries](std::string_view entry) { entries.emplace_back(entry); });
  return entries;
}

std::size_t RunLog::Size() const {
  const std::lock_guard lock(mutex_);
  return spooled_ + pending_count_ + memory_.size();
}

}  // namespace vorlacim
