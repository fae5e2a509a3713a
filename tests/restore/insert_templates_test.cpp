#include <gtest/gtest.h>

#include <set>
#include <string>

#include "insert_templates.h"

namespace vorlacim {
namespace {

struct TemplateCase {
  const char* name;
  const InsertTemplate* tmpl;
  std::size_t columns;
};

// A transcription slip in a template (a column out of order, a number read as
// text) would silently corrupt every restored row of that table.
TEST(InsertTemplatesTest, EveryTemplateWritesItsTablesColumnsInOrderWithMatchingReads) {
  const TemplateCase cases[] = {{"PEDIDOS", &kPedidosInsert, 62}, {"ENTREGAR", &kEntregarInsert, 16},
                                {"ITENS", &kItensInsert, 32},     {"PEDIFORM", &kPediformInsert, 54},
                                {"COMPEDID", &kCompedidInsert, 37}};
  std::set<std::string> clean, exact;
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const InsertTemplate& t = *c.tmpl;
    ASSERT_EQ(t.columns.size(), c.columns);
    ASSERT_EQ(t.table.columns.size(), c.columns);
    for (std::size_t i = 0; i < c.columns; ++i) {
      const TemplateColumn& col = t.columns[i];
      SCOPED_TRACE(std::string(col.column));
      EXPECT_EQ(col.column, t.table.columns[i].name);
      EXPECT_EQ(t.table.Find(col.lookup), &t.table.columns[i]) << "looked up as " << col.lookup;
      switch (col.rendering) {
        case Rendering::Text:
        case Rendering::CleanText: EXPECT_EQ(col.read, ReadKind::Text); EXPECT_FALSE(col.guarded); break;
        case Rendering::Int: EXPECT_EQ(col.read, ReadKind::Integer); EXPECT_TRUE(col.guarded); break;
        case Rendering::Dec2:
        case Rendering::Dec4: EXPECT_EQ(col.read, ReadKind::Number); EXPECT_TRUE(col.guarded); break;
        case Rendering::Date:
        case Rendering::Time: EXPECT_EQ(col.read, ReadKind::DateTime); break;
      }
      const Rendering decimals = &t == &kPedidosInsert ? Rendering::Dec2 : Rendering::Dec4;
      if (col.read == ReadKind::Number) {
        EXPECT_EQ(col.rendering, decimals);
        // The columns the schema declares with more places than their template
        // writes (the run takes the places from each backup's own column).
        if (t.table.columns[i].scale > (decimals == Rendering::Dec2 ? 2 : 4)) {
          exact.insert(std::string(c.name) + "." + std::string(col.column));
        }
      }
      if (col.rendering == Rendering::CleanText) clean.insert(std::string(c.name) + "." + std::string(col.column));
    }
  }
  EXPECT_EQ(clean, (std::set<std::string>{"PEDIDOS.NOME", "PEDIDOS.MEDICO", "PEDIDOS.PACIENTE", "ENTREGAR.NOME",
                                          "COMPEDID.COMPONENTE", "COMPEDID.COMPONENTEDIG"}));
  EXPECT_EQ(exact, (std::set<std::string>{"COMPEDID.QDE", "COMPEDID.VALOR", "COMPEDID.QDEDIG"}));
}

}  // namespace
}  // namespace vorlacim
