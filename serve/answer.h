// Writing an answer: a VOTable 1.4 for cone search clients, CSV, or vorn's
// own text listing, from the records of one query. The writers append to a
// string the caller reuses, and format the numbers themselves: nothing is
// printed per record.
#pragma once

#include <string>
#include <string_view>

#include "serve/params.h"
#include "serve/query_adapter.h"

namespace vorn {

// What a VOTable says of a failed request.
enum class ErrorKind { parameter, catalogue, timeout, busy };

// The target as vorn's listing names it ("187.5000000 -59.7000000",
// "100,200", "12").
std::string target_text(const ServeRequest& rq);

void write_votable(std::string& out, const ServeRequest& rq, const QueryAnswer& answer);
// An error as cone search clients read it: an INFO named "Error" and the
// QUERY_STATUS INFO with value "ERROR", both in the results resource.
void write_votable_error(std::string& out, std::string_view message);

void write_csv(std::string& out, const ServeRequest& rq, const QueryAnswer& answer);
// vorn's listing of the target: identification line, header line, record
// lines (default notation with the number column), summary line.
void write_text(std::string& out, const ServeRequest& rq, const QueryAnswer& answer);

const char* content_type(AnswerFormat format);

}  // namespace vorn
