/*
 * Lists ways to cut a polygon of three to six sides into elements, and picks the one that suits a
 * given polygon best. The tables name corners by their place in the polygon; `pattern::on` turns
 * these into node ids. `best_pattern` places each row that is not excluded, drops it if an element
 * is too poor, and weighs its worst quality, inner edge lengths and criteria score together. The
 * scoring compares with a reference, which has to be set before the search.
 */
#include "scoring/patterns.h"

namespace vorn::skerra {
namespace {

constexpr mixed_element Q(unsigned a, unsigned b, unsigned c, unsigned d) { return {a, b, c, d}; }
// The `no_id` in fourth place marks a triangle. Every row lists corners in the polygon's own sense
// of turning; a new row must do the same, or its element would lie upside down.
constexpr mixed_element T(unsigned a, unsigned b, unsigned c) { return {a, b, c, no_id}; }

// An earlier pattern wins a tie, so the order of the rows shows in the meshes.

constexpr pattern quad_dominant_4[] = {
    {{Q(0, 1, 2, 3)}, {}},
};

// One row for each corner that can be cut off as a triangle: the diagonal from 0 to 3 cuts off
// corner 4.
constexpr pattern quad_dominant_5[] = {
    {{Q(0, 1, 2, 3), T(4, 0, 3)}, {{0, 3}}}, {{Q(1, 2, 3, 4), T(0, 1, 4)}, {{1, 4}}},
    {{Q(2, 3, 4, 0), T(1, 2, 0)}, {{2, 0}}}, {{Q(3, 4, 0, 1), T(2, 3, 1)}, {{3, 1}}},
    {{Q(4, 0, 1, 2), T(3, 4, 2)}, {{4, 2}}},
};

// Five rows for each diagonal between opposite corners: two quads, then either quad kept while the
// other is split in one of two ways. The last three rows put a quad between triangles at two
// opposite corners.
constexpr pattern quad_dominant_6[] = {
    {{Q(0, 1, 2, 3), Q(3, 4, 5, 0)}, {{0, 3}}},
    {{Q(0, 1, 2, 3), T(3, 4, 5), T(5, 0, 3)}, {{0, 3}, {3, 5}}},
    {{Q(0, 1, 2, 3), T(3, 4, 0), T(0, 4, 5)}, {{0, 3}, {4, 0}}},
    {{Q(3, 4, 5, 0), T(0, 1, 2), T(2, 3, 0)}, {{0, 3}, {0, 2}}},
    {{Q(3, 4, 5, 0), T(0, 1, 3), T(3, 1, 2)}, {{0, 3}, {1, 3}}},
    {{Q(1, 2, 3, 4), Q(4, 5, 0, 1)}, {{1, 4}}},
    {{Q(1, 2, 3, 4), T(4, 5, 0), T(0, 1, 4)}, {{1, 4}, {4, 0}}},
    {{Q(1, 2, 3, 4), T(4, 5, 1), T(1, 5, 0)}, {{1, 4}, {5, 1}}},
    {{Q(4, 5, 0, 1), T(1, 2, 3), T(3, 4, 1)}, {{1, 4}, {1, 3}}},
    {{Q(4, 5, 0, 1), T(1, 2, 4), T(4, 2, 3)}, {{1, 4}, {2, 4}}},
    {{Q(2, 3, 4, 5), Q(5, 0, 1, 2)}, {{2, 5}}},
    {{Q(2, 3, 4, 5), T(5, 0, 1), T(1, 2, 5)}, {{2, 5}, {5, 1}}},
    {{Q(2, 3, 4, 5), T(5, 0, 2), T(2, 0, 1)}, {{2, 5}, {0, 2}}},
    {{Q(5, 0, 1, 2), T(2, 3, 4), T(4, 5, 2)}, {{2, 5}, {2, 4}}},
    {{Q(5, 0, 1, 2), T(2, 3, 5), T(5, 3, 4)}, {{2, 5}, {3, 5}}},
    {{Q(0, 1, 3, 4), T(1, 2, 3), T(4, 5, 0)}, {{1, 3}, {4, 0}}},
    {{Q(1, 2, 4, 5), T(2, 3, 4), T(5, 0, 1)}, {{2, 4}, {5, 1}}},
    {{Q(2, 3, 5, 0), T(3, 4, 5), T(0, 1, 2)}, {{3, 5}, {0, 2}}},
};

constexpr pattern triangulations_3[] = {
    {{T(0, 1, 2)}, {}},
};

constexpr pattern triangulations_4[] = {
    {{T(0, 1, 2), T(0, 2, 3)}, {{0, 2}}},
    {{T(0, 1, 3), T(1, 2, 3)}, {{1, 3}}},
};

constexpr pattern triangulations_5[] = {
    {{T(0, 1, 2), T(0, 2, 3), T(0, 3, 4)}, {{0, 2}, {0, 3}}}, {{T(0, 1, 2), T(0, 2, 4), T(2, 3, 4)}, {{0, 2}, {2, 4}}},
    {{T(1, 2, 3), T(0, 1, 3), T(0, 3, 4)}, {{1, 3}, {0, 3}}}, {{T(1, 2, 3), T(1, 3, 4), T(0, 1, 4)}, {{1, 3}, {1, 4}}},
    {{T(2, 3, 4), T(1, 2, 4), T(0, 1, 4)}, {{2, 4}, {1, 4}}},
};

// All 14 triangulations of a hexagon. With n sides, a row has n - 2 triangles and n - 3 inner
// edges, here 4 and 3.
constexpr pattern triangulations_6[] = {
    {{T(0, 1, 2), T(0, 2, 3), T(0, 3, 4), T(0, 4, 5)}, {{0, 2}, {0, 3}, {0, 4}}},
    {{T(0, 1, 2), T(0, 2, 4), T(2, 3, 4), T(0, 4, 5)}, {{0, 2}, {2, 4}, {0, 4}}},
    {{T(0, 1, 2), T(0, 2, 5), T(2, 4, 5), T(2, 3, 4)}, {{2, 0}, {2, 4}, {2, 5}}},
    {{T(0, 1, 2), T(0, 2, 3), T(0, 3, 5), T(3, 4, 5)}, {{2, 0}, {0, 3}, {3, 5}}},
    {{T(0, 1, 2), T(0, 2, 5), T(2, 3, 5), T(3, 4, 5)}, {{0, 2}, {2, 5}, {5, 3}}},
    {{T(1, 2, 3), T(1, 3, 4), T(1, 4, 5), T(1, 5, 0)}, {{1, 3}, {1, 4}, {1, 5}}},
    {{T(1, 2, 3), T(1, 3, 5), T(3, 4, 5), T(1, 5, 0)}, {{1, 3}, {3, 5}, {5, 1}}},
    {{T(1, 2, 3), T(0, 1, 3), T(0, 3, 5), T(3, 4, 5)}, {{3, 1}, {3, 0}, {3, 5}}},
    {{T(1, 2, 3), T(1, 3, 4), T(1, 4, 0), T(0, 4, 5)}, {{0, 4}, {4, 1}, {1, 3}}},
    {{T(1, 2, 3), T(0, 1, 3), T(0, 3, 4), T(0, 4, 5)}, {{4, 0}, {0, 3}, {3, 1}}},
    {{T(2, 3, 4), T(1, 2, 4), T(0, 1, 4), T(0, 4, 5)}, {{4, 0}, {4, 1}, {4, 2}}},
    {{T(2, 3, 4), T(2, 4, 1), T(1, 4, 5), T(1, 5, 0)}, {{5, 1}, {1, 4}, {4, 2}}},
    {{T(2, 3, 4), T(2, 4, 5), T(2, 5, 1), T(1, 5, 0)}, {{1, 5}, {5, 2}, {2, 4}}},
    {{T(5, 3, 4), T(5, 2, 3), T(5, 1, 2), T(5, 0, 1)}, {{5, 1}, {5, 2}, {5, 3}}},
};

}  // namespace

// Any other number of sides gives an empty table, in which `best_pattern` finds nothing.
std::span<const pattern> quad_dominant_pattern_table(std::size_t sides) {
  switch (sides) {
    case 4: return quad_dominant_4;
    case 5: return quad_dominant_5;
    case 6: return quad_dominant_6;
    default: return {};
  }
}

std::span<const pattern> triangulation_pattern_table(std::size_t sides) {
  switch (sides) {
    case 3: return triangulations_3;
    case 4: return triangulations_4;
    case 5: return triangulations_5;
    case 6: return triangulations_6;
    default: return {};
  }
}

// Bit k stands for row k, as in `excluded`. With six sides, rows 0, 5 and 10 stay unmarked, as
// they are quads alone; with five sides every row is marked.
pattern_mask mask_patterns_with_triangles(std::size_t sides) {
  const std::span<const pattern> table = quad_dominant_pattern_table(sides);
  pattern_mask mask;
  for (std::size_t k = 0; k < table.size(); ++k) mask[k] = count_triangles(table[k].elements) != 0;
  return mask;
}

pattern pattern::on(std::span<const unsigned> nodes) const {
  pattern placed = *this;
  // Only real corners are looked up, as a triangle's `no_id` is no index into `nodes`. On nodes
  // 12, 7, 30, 4, 9 the triangle 4, 0, 3 becomes 9, 12, 4.
  for (mixed_element& e : placed.elements)
    for (unsigned i = corners(e); i-- > 0;) e[i] = nodes[e[i]];
  for (edge& e : placed.inner_edges) e = {nodes[e.from], nodes[e.to]};
  return placed;
}

// Returns nothing if every row is excluded, too poor or worth next to nothing.
std::optional<chosen_pattern> best_pattern(std::span<const pattern> table, std::span<const unsigned> nodes,
                                           const pattern_search& search) {
  const double best_criteria = search.scoring.best_score();
  std::optional<chosen_pattern> best;
  double best_value = negligible;
  for (unsigned k = 0; k < table.size(); ++k) {
    if (search.excluded[k]) continue;
    const pattern placed = table[k].on(nodes);
    static_vector<double, 4> qualities;
    double worst = 1;
    for (const mixed_element& e : placed.elements) {
      qualities.push_back(search.mesh.element_quality(e));
      worst = std::min(worst, qualities[qualities.size() - 1]);
      // Stopping here leaves `qualities` incomplete, which does no harm because the same test
      // below drops the row. A quality equal to the floor fails too.
      if (!(worst > search.quality_floor)) break;
    }
    if (!(worst > search.quality_floor)) continue;

    // From an exponent of 1 on, the blend ignores the length, so it is not measured.
    const double length = search.exponent < 1 ? search.mesh.least_length_term(placed.inner_edges) : 1;
    const double blended = soften_to_reference(worst, length, search.exponent);
    // No score exceeds `best_criteria`, so a row that falls short even with it can skip the
    // costlier scoring: 0.4 x 2 = 0.8 cannot beat 0.9.
    if (blended * best_criteria < best_value) continue;
    const double value = blended * search.scoring.score(placed.elements);
    // The margin keeps rounding noise from displacing an earlier row of equal value.
    if (!(value > best_value + negligible)) continue;
    best_value = value;
    best = {.index = k, .elements = placed.elements, .qualities = qualities, .length = length, .value = value};
  }
  return best;
}

}  // namespace vorn::skerra
