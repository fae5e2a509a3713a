#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "key_query.h"
#include "period_check.h"
#include "schema.h"

namespace vorlacim {

// The backup reads by order (and by formula): one writing for the
// restorers and for the read ahead, so that both ask the same text with the
// same values.
enum class BackupRead { Delivery, Items, Formulas, Components };
inline constexpr std::size_t kBackupReads = 4;

KeyQuery DeliveryQuery(std::string_view station, std::string_view order);
KeyQuery ItemsQuery(std::string_view station, std::string_view order);
KeyQuery FormulasQuery(std::string_view station, std::string_view order);
KeyQuery ComponentsQuery(std::string_view station, std::string_view order, std::string_view formula);

// The orders a set read asks for at most, all of one station.
inline constexpr std::size_t kSetOrders = 16;
// Order numbers of a set that lie fewer than this apart are read as one key
// range.
inline constexpr std::uint64_t kRangeSpan = 2 * kSetOrders;
// The rows of `read`'s table for every order of `numbers` (of `station`), in
// one statement: the order numbers bare, as many as kSetOrders, the last
// repeated for the places left, so that the "?" text is one for every set.
// The rows come in the order the server keeps them, so each order's rows
// come in the order its own read gives them.
// The components' read asks for the orders' components of every formula.
KeyQuery SetQuery(BackupRead read, std::string_view station, std::span<const std::string> numbers);

// The period query: the headers of the orders of the period, as the backup
// gives them (no order asked for: the run log follows the backup's).
std::string PeriodQuery(const Period& period);

// The table a read is of.
const Table& TableOf(BackupRead read);

}  // namespace vorlacim
