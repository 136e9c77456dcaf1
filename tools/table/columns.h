// The columns of a table made from a listing: their names, and what a
// VOTable says of each (datatype, unit, UCD, description).
#pragma once

namespace vorn {

enum ColumnId {
  kColTargetKind,
  kColTarget,
  kColNumber,
  kColRa,
  kColDec,
  kColRaHms,
  kColDecDms,
  kColRaMas,
  kColSpdMas,
  kColSigRa,
  kColSigDec,
  kColMag,
  kColNobs,
  kColEpoch,
  kColPmRa,
  kColPmDec,
  kColSigPmRa,
  kColSigPmDec,
  kColNcat,
  kColDist,
  kColX,
  kColY,
  kColGlon,
  kColGlat,
  kColElon,
  kColElat,
  kColRaFk4,
  kColDecFk4,
  kColRaFk5,
  kColDecFk5,
  kColumnCount
};

struct ColumnInfo {
  const char* name;
  const char* datatype;   // VOTable datatype
  const char* arraysize;  // VOTable arraysize, or nullptr
  const char* unit;       // VOUnit, or nullptr
  const char* ucd;
  const char* description;
  int decimals;           // digits after the point; 0 for integers; -1 for text and for
                          // RA/Dec, whose digits depend on the listing's notation
};

extern const ColumnInfo kColumns[kColumnCount];

}  // namespace vorn
