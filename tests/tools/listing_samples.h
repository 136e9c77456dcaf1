// Header and record lines of vorn listings: the star with number 12345678,
// RA 123456789 mas, SPD 300000000 mas, errors 15 and 20 mas, magnitude 12.34,
// 3 observations, epoch 1998.123, proper motions -12.3 and +4.5 mas/yr with
// errors 5.6 and 0.7, 5 catalogues, distance 12.35" (x -8.00", y 9.50"),
// in each layout vorn prints.
#pragma once

#include <string>

namespace vorn {

namespace samples {

// Edit flags 6: number column, decimal degrees, distance.
inline const std::string kHeaderDegrees =
    "#1VORN       RA  (ICRS) Dec     +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;"
    "     r(\")";
inline const std::string kRecordDegrees =
    "12345678 034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "     12.35";
// The same star of a number or zone target: no distance.
inline const std::string kRecordDegreesNoDistance =
    "12345678 034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5";

// Edit flags 1: sexagesimal, no number column.
inline const std::string kHeaderSexa =
    "#     RA  (ICRS) Dec       +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;"
    "     r(\")";
inline const std::string kRecordSexa =
    "02:17:10.4526-06:40:00.000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "     12.35";

// Edit flags 0x10: RA and SPD in mas, no number column.
inline const std::string kHeaderMas =
    "#  RAmas(ICRS)SPD    +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;     r(\")";
inline const std::string kRecordMas =
    " 123456789 300000000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;     12.35";

// Edit flags 10 ("ix"): number column, decimal degrees, x and y.
inline const std::string kHeaderNumberXY =
    "#1VORN       RA  (ICRS) Dec     +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;"
    "     x(\")      y(\")";

// Edit flags 8: decimal degrees, no number column, x and y.
inline const std::string kHeaderXY =
    "#   RA  (ICRS) Dec     +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;"
    "     x(\")      y(\")";
inline const std::string kRecordXY =
    "034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "     -8.00      9.50";

// Edit flags 0x1b (s, i, x): sexagesimal with the number column and x/y.
inline const std::string kHeaderSexaNumberXY =
    "#1VORN         RA  (ICRS) Dec       +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- "
    "Nc ;     x(\")      y(\")";
inline const std::string kRecordSexaNumberXY =
    "12345678 02:17:10.4526-06:40:00.000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "     -8.00      9.50";

// Edit flags 0x12: mas with the number column.
inline const std::string kHeaderMasNumber =
    "#1VORN      RAmas(ICRS)SPD    +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;"
    "     r(\")";
inline const std::string kRecordMasNumber =
    "12345678  123456789 300000000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "     12.35";

// Lines joined with line ends.
inline std::string lines(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& p : parts) text += p + "\n";
  return text;
}

}  // namespace samples

}  // namespace vorn
