#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bulk_loader.h"

namespace vorlacim::bench {

// A small, fully specified generator, so that a seed gives the same data
// with any standard library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  int Int(int low, int high);  // inclusive
  bool Chance(double p);
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Int(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::uint64_t state_;
};

struct Day {
  int year, month, day;
};

// One order of a backup database with everything that hangs from it.
struct GeneratedOrder {
  Row header;                 // PEDIDOS
  std::vector<Row> delivery;  // ENTREGAR: none or one
  std::vector<Row> items;     // ITENS
  std::vector<Row> formulas;  // PEDIFORM
  // COMPEDID rows of each formula, in the formulas' order.
  std::vector<std::vector<Row>> components;
};

// Makes an order of `station` numbered `number` on `day`. Texts are single
// bytes (Latin-1 accents), names sometimes hold apostrophes.
GeneratedOrder MakeOrder(Rng& rng, const std::string& station, int number, Day day);

// Days from `first` on, `count` of them.
Day AddDays(Day first, int count);

}  // namespace vorlacim::bench
