/*
 * Builds the service's column descriptions once and writes a record's values for those columns.
 * Most descriptions are copies of vorn-table's entries, with the UCDs, precision or wording
 * changed where needed. table() builds the description table the first time serve_column is
 * called. verb_columns hands out static column lists for each VERB level, and callers walk these
 * lists with append_value. append_value turns the record's integer fields into fixed-point text
 * through append_fixed, so stored values never pass through floating-point formatting.
 */
#include "serve/columns.h"

#include "tools/table/columns.h"
#include "tools/table/fixed.h"

namespace vorn {

namespace {

// The ids of vorn-table's columns that the service's columns take their
// words from; the last two have no counterpart there.
constexpr ColumnId kTableColumn[kServeColumnCount] = {
    kColNumber, kColRa,   kColDec,     kColSigRa,    kColSigDec, kColMag,  kColNobs,   kColEpoch,
    kColPmRa,   kColPmDec, kColSigPmRa, kColSigPmDec, kColNcat,   kColDist, kColumnCount, kColumnCount};

// Zone and total proper motion return before kTableColumn is indexed, because their entries there
// are kColumnCount and name no vorn-table column. The first three columns (number, RA, Dec) take
// the cone search UCDs in place of vorn-table's own.
ServeColumnInfo make_info(int c) {
  static const char* const kScsUcd[3] = {"ID_MAIN", "POS_EQ_RA_MAIN", "POS_EQ_DEC_MAIN"};
  if (c == kServeZone) {
    return {"zone", "short", nullptr, "meta.id.part", "Zone of the star (half-degree band of south polar distance)", 0};
  }
  if (c == kServePmTotal) {
    return {"pm_total", "double", "mas/yr", "pos.pm", "Total proper motion", 1};
  }
  const ColumnInfo& t = kColumns[kTableColumn[c]];
  ServeColumnInfo info{t.name, t.datatype, t.unit, c < 3 ? kScsUcd[c] : t.ucd, t.description, t.decimals};
  // Positions are written with nine decimals, finer than the catalogue's 1 mas.
  if (c == kServeRa || c == kServeDec) info.decimals = 9;
  // Three decimals matches the Fixed{rec.dist, 3} that append_value writes.
  if (c == kServeDist) {
    info.decimals = 3;
    info.description = "Distance from the cone centre (empty for number and zone answers)";
  }
  return info;
}

struct ColumnTable {
  ServeColumnInfo info[kServeColumnCount];
  ColumnTable() {
    for (int c = 0; c < kServeColumnCount; ++c) info[c] = make_info(c);
  }
};

// A function-local static, so the table is built on first use and the language makes only one
// thread build it.
const ColumnTable& table() {
  static const ColumnTable t;
  return t;
}

constexpr ServeColumn kVerb1[] = {kServeNumber, kServeRa, kServeDec};
// vorn's listing: every column it prints.
constexpr ServeColumn kVerb2[] = {kServeNumber, kServeRa,   kServeDec,    kServeSigRa,    kServeSigDec,
                                  kServeMag,    kServeNobs, kServeEpoch,  kServePmRa,     kServePmDec,
                                  kServeSigPmRa, kServeSigPmDec, kServeNcat, kServeDist};
constexpr ServeColumn kVerb3[] = {kServeNumber, kServeRa,   kServeDec,    kServeSigRa,    kServeSigDec,
                                  kServeMag,    kServeNobs, kServeEpoch,  kServePmRa,     kServePmDec,
                                  kServeSigPmRa, kServeSigPmDec, kServeNcat, kServeDist,   kServeZone,
                                  kServePmTotal};

constexpr int64_t kMasPerDegree64 = 3600000;
constexpr int64_t kSpdOfEquator64 = 324000000;

void append_int(std::string& out, int64_t v) { append_fixed(out, Fixed{v, 0}); }

}  // namespace

const ServeColumnInfo& serve_column(ServeColumn c) { return table().info[c]; }

// A VERB of 1 or below gives the three cone search columns, and 2 gives the listing's columns. A
// VERB of 3 or above adds zone and total proper motion. read_common lets only 1 to 3 through.
const ServeColumn* verb_columns(int verb, int* count) {
  if (verb <= 1) {
    *count = static_cast<int>(std::size(kVerb1));
    return kVerb1;
  }
  if (verb == 2) {
    *count = static_cast<int>(std::size(kVerb2));
    return kVerb2;
  }
  *count = static_cast<int>(std::size(kVerb3));
  return kVerb3;
}

bool append_value(std::string& out, ServeColumn c, const StarRecord& rec) {
  switch (c) {
    case kServeNumber: append_int(out, rec.number); break;
    // RA is held in mas, and fixed_from_ratio divides it by 3600000 to nine decimals, so 3600000
    // mas gives 1.000000000. Dec is the south polar distance minus 90 degrees in mas, so an spd of
    // 0 gives -90.000000000.
    case kServeRa: append_fixed(out, fixed_from_ratio(rec.ra, kMasPerDegree64, 9)); break;
    case kServeDec:
      append_fixed(out, fixed_from_ratio(int64_t{rec.spd} - kSpdOfEquator64, kMasPerDegree64, 9));
      break;
    case kServeSigRa: append_int(out, rec.sig_ra); break;
    case kServeSigDec: append_int(out, rec.sig_dec); break;
    case kServeMag: append_fixed(out, Fixed{rec.mag, 2}); break;
    case kServeNobs: append_int(out, rec.nobs); break;
    case kServeEpoch: append_fixed(out, Fixed{rec.epoch, 3}); break;
    case kServePmRa: append_fixed(out, Fixed{rec.pm_ra, 1}); break;
    case kServePmDec: append_fixed(out, Fixed{rec.pm_dec, 1}); break;
    case kServeSigPmRa: append_fixed(out, Fixed{rec.sig_pm_ra, 1}); break;
    case kServeSigPmDec: append_fixed(out, Fixed{rec.sig_pm_dec, 1}); break;
    case kServeNcat: append_int(out, rec.ncat); break;
    case kServeDist:
      // A negative distance marks a record with no cone centre. Nothing is written and the caller
      // gets false, so the cell stays empty.
      if (rec.dist < 0) return false;
      append_fixed(out, Fixed{rec.dist, 3});
      break;
    case kServeZone: append_int(out, rec.zone); break;
    case kServePmTotal:
      // When the stored total is negative, it is computed from the two motion components instead.
      append_fixed(out, Fixed{rec.pm_total >= 0 ? rec.pm_total : compute_pm_total(rec.pm_ra, rec.pm_dec), 1});
      break;
    // Not a column, so nothing is written.
    case kServeColumnCount: return false;
  }
  return true;
}

}  // namespace vorn
