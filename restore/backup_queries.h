#pragma once

#include <string_view>

#include "key_query.h"

namespace vorlacim {

// The backup reads by order (and by formula), as the restorers ask them and
// as the read ahead foresees them: one writing for both, so that what is read
// ahead is asked with the same text and values.
KeyQuery DeliveryQuery(std::string_view station, std::string_view order);
KeyQuery ItemsQuery(std::string_view station, std::string_view order);
KeyQuery FormulasQuery(std::string_view station, std::string_view order);
KeyQuery ComponentsQuery(std::string_view station, std::string_view order, std::string_view formula);

}  // namespace vorlacim
