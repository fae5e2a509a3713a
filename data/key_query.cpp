#include "key_query.h"

#include "sql_render.h"

namespace vorlacim {

KeyQuery& KeyQuery::Sql(std::string_view piece) {
  text_ += piece;
  prepared_ += piece;
  return *this;
}

KeyQuery& KeyQuery::Quoted(std::string_view value) {
  text_ += '\'';
  text_ += AsSqlText(value);
  text_ += '\'';
  prepared_ += '?';
  params_.push_back(SqlParam::Text(value));
  return *this;
}

KeyQuery& KeyQuery::Bare(std::string_view value) {
  text_ += value;
  prepared_ += '?';
  // As text: the server reads the digits as the number the literal would be.
  params_.push_back(SqlParam::Text(value));
  return *this;
}

}  // namespace vorlacim
