// The columns of the service's answers. Names, units, descriptions and
// datatypes are vorn-table's (tools/table/columns.h); the three columns the
// cone search standard requires carry its UCD1 words instead.
#pragma once

#include <string>

#include "core/record.h"

namespace vorn {

enum ServeColumn {
  kServeNumber,
  kServeRa,
  kServeDec,
  kServeSigRa,
  kServeSigDec,
  kServeMag,
  kServeNobs,
  kServeEpoch,
  kServePmRa,
  kServePmDec,
  kServeSigPmRa,
  kServeSigPmDec,
  kServeNcat,
  kServeDist,
  kServeZone,
  kServePmTotal,
  kServeColumnCount
};

struct ServeColumnInfo {
  const char* name;
  const char* datatype;
  const char* unit;  // or nullptr
  const char* ucd;
  const char* description;
  int decimals;      // digits after the point; 0 for integers
};

const ServeColumnInfo& serve_column(ServeColumn c);

// The columns of a VERB level (1, 2 or 3); *count is set.
const ServeColumn* verb_columns(int verb, int* count);

// Appends the value of a column of rec; false when the column is empty for
// this record (the distance of a number or zone answer).
bool append_value(std::string& out, ServeColumn c, const StarRecord& rec);

}  // namespace vorn
