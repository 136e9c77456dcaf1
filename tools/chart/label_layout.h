// Placing the star numbers of a chart so that no label covers a star disc,
// another label or a part of the drawing kept clear (the compass, the
// centre mark): each label takes the first of several positions around its
// star that is free, or is left out.
#pragma once

#include <cstddef>
#include <vector>

namespace vorn {

struct LabelDisc {
  double x = 0.0, y = 0.0, r = 0.0;  // pixels
};

struct LabelBox {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;  // pixels, y down
};

enum class LabelAnchor { start, middle, end };

struct LabelPlace {
  bool placed = false;
  LabelBox box;  // the room the label takes
  double x = 0.0, baseline = 0.0;
  LabelAnchor anchor = LabelAnchor::start;
};

// The room a label of `chars` digits takes at `font_size`: wide enough for
// the widest digits of common fonts, tall enough for digits, which have no
// descenders.
double label_width(int chars, double font_size);
double label_height(double font_size);

// Places one label of width x height beside each disc; labels[i] belongs to
// discs[i], and an earlier disc gets the first choice (give the brightest
// star first). Labels stay inside `bounds`. Returns the count left out.
long place_labels(const std::vector<LabelDisc>& discs, double width, double height,
                  const LabelBox& bounds, const std::vector<LabelBox>& keep_clear,
                  std::vector<LabelPlace>* labels);

bool boxes_overlap(const LabelBox& a, const LabelBox& b);
bool box_meets_disc(const LabelBox& box, const LabelDisc& disc);

}  // namespace vorn
