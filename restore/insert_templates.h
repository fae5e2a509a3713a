#pragma once

#include "statement_template.h"

namespace vorlacim {

// The five INSERT templates, one row per column in table order.
extern const InsertTemplate kPedidosInsert;   // "INSERT INTO PEDIDOS"
extern const InsertTemplate kEntregarInsert;  // "INSERT INTO ENTREGAR"
extern const InsertTemplate kItensInsert;     // "INSERT INTO Itens"
extern const InsertTemplate kPediformInsert;  // "INSERT INTO PEDIFORM"
extern const InsertTemplate kCompedidInsert;  // "INSERT INTO COMPEDID"

}  // namespace vorlacim
