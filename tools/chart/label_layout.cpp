#include "tools/chart/label_layout.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Digits are at most 0.6 em wide in common sans-serif and monospace fonts,
// and stand 0.75 em above the baseline at most.
constexpr double kDigitWidthEm = 0.6;
constexpr double kDigitHeightEm = 0.75;
// Room below the baseline, so that the box holds the glyphs' rounding.
constexpr double kBelowBaselineEm = 0.05;
// Pixels between a disc's edge and its label.
constexpr double kGap = 2.0;
constexpr double kDiagonal = 0.70710678118654752;

// A uniform grid over the bounds: each cell lists the discs and placed
// labels that reach into it, so a candidate is tested against its
// neighbourhood only, even on a field of many thousand stars.
struct Grid {
  double left = 0.0, top = 0.0, cell = 1.0;
  long cols = 1, rows = 1;
  std::vector<std::vector<size_t>> discs;
  std::vector<std::vector<size_t>> labels;

  long col(double x) const { return std::clamp(static_cast<long>((x - left) / cell), 0L, cols - 1); }
  long row(double y) const { return std::clamp(static_cast<long>((y - top) / cell), 0L, rows - 1); }
  template <typename Visit>
  bool any(const LabelBox& b, Visit visit) const {
    for (long r = row(b.top); r <= row(b.bottom); ++r) {
      for (long c = col(b.left); c <= col(b.right); ++c) {
        if (visit(static_cast<size_t>(r * cols + c))) return true;
      }
    }
    return false;
  }
};

LabelBox disc_box(const LabelDisc& d) { return {d.x - d.r, d.y - d.r, d.x + d.r, d.y + d.r}; }

bool inside(const LabelBox& b, const LabelBox& bounds) {
  return b.left >= bounds.left && b.right <= bounds.right && b.top >= bounds.top &&
         b.bottom <= bounds.bottom;
}

// The candidate positions around a disc, in the order tried: upper right
// first (where finder charts usually put a name), then the other sides.
LabelPlace candidate(const LabelDisc& d, int which, double w, double h) {
  double g = d.r + kGap, diag = g * kDiagonal;
  LabelPlace p;
  p.placed = true;
  double left = 0.0, top = 0.0;
  switch (which) {
    case 0: left = d.x + diag; top = d.y - diag - h; break;            // upper right
    case 1: left = d.x + g; top = d.y - h / 2; break;                  // right
    case 2: left = d.x + diag; top = d.y + diag; break;                // lower right
    case 3: left = d.x - diag - w; top = d.y - diag - h; break;        // upper left
    case 4: left = d.x - g - w; top = d.y - h / 2; break;              // left
    case 5: left = d.x - diag - w; top = d.y + diag; break;            // lower left
    case 6: left = d.x - w / 2; top = d.y - g - h; break;              // above
    default: left = d.x - w / 2; top = d.y + g; break;                 // below
  }
  p.box = {left, top, left + w, top + h};
  // Labels left of their star are anchored at their right end and labels
  // above or below at their middle, so that a font with narrower digits
  // than the box allows keeps the label's gap to its disc.
  p.anchor = which >= 6 ? LabelAnchor::middle : which >= 3 ? LabelAnchor::end : LabelAnchor::start;
  p.x = p.anchor == LabelAnchor::start ? left : p.anchor == LabelAnchor::end ? left + w : left + w / 2;
  p.baseline = top + h * kDigitHeightEm / (kDigitHeightEm + kBelowBaselineEm);
  return p;
}

constexpr int kCandidates = 8;

}  // namespace

double label_width(int chars, double font_size) { return chars * kDigitWidthEm * font_size; }

double label_height(double font_size) { return (kDigitHeightEm + kBelowBaselineEm) * font_size; }

bool boxes_overlap(const LabelBox& a, const LabelBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool box_meets_disc(const LabelBox& box, const LabelDisc& disc) {
  double nx = std::clamp(disc.x, box.left, box.right);
  double ny = std::clamp(disc.y, box.top, box.bottom);
  double dx = disc.x - nx, dy = disc.y - ny;
  return dx * dx + dy * dy < disc.r * disc.r;
}

long place_labels(const std::vector<LabelDisc>& discs, double width, double height,
                  const LabelBox& bounds, const std::vector<LabelBox>& keep_clear,
                  std::vector<LabelPlace>* labels) {
  labels->assign(discs.size(), LabelPlace{});
  Grid grid;
  grid.left = bounds.left;
  grid.top = bounds.top;
  grid.cell = std::max({width, height, 1.0});
  grid.cols = std::max(1L, static_cast<long>(std::ceil((bounds.right - bounds.left) / grid.cell)));
  grid.rows = std::max(1L, static_cast<long>(std::ceil((bounds.bottom - bounds.top) / grid.cell)));
  grid.discs.resize(static_cast<size_t>(grid.cols * grid.rows));
  grid.labels.resize(grid.discs.size());
  for (size_t i = 0; i < discs.size(); ++i) {
    grid.any(disc_box(discs[i]), [&](size_t cell) {
      grid.discs[cell].push_back(i);
      return false;
    });
  }
  long left_out = 0;
  for (size_t i = 0; i < discs.size(); ++i) {
    bool placed = false;
    for (int which = 0; which < kCandidates && !placed; ++which) {
      LabelPlace p = candidate(discs[i], which, width, height);
      if (!inside(p.box, bounds)) continue;
      if (std::any_of(keep_clear.begin(), keep_clear.end(),
                      [&](const LabelBox& k) { return boxes_overlap(p.box, k); })) {
        continue;
      }
      bool blocked = grid.any(p.box, [&](size_t cell) {
        for (size_t d : grid.discs[cell]) {
          if (box_meets_disc(p.box, discs[d])) return true;
        }
        for (size_t l : grid.labels[cell]) {
          if (boxes_overlap(p.box, (*labels)[l].box)) return true;
        }
        return false;
      });
      if (blocked) continue;
      (*labels)[i] = p;
      grid.any(p.box, [&](size_t cell) {
        grid.labels[cell].push_back(i);
        return false;
      });
      placed = true;
    }
    if (!placed) ++left_out;
  }
  return left_out;
}

}  // namespace vorn
