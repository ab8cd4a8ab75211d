/*
 * Turns a string of bytes into a mesher job, spending about one byte on each decision. The decoder
 * draws in unit coordinates into plain vectors of nodes, edges, triangles and elements, which
 * refer to nodes by index; `nodes_` only grows, so an index stays good. Settings come first
 * because the basic mode picks the starting shape, then up to 24 edits change it while bytes last.
 * The placement is drawn early but applied only when the vectors are copied into the job's
 * matrices.
 */
#include "job_decoder.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "support/domains.h"

namespace vorn::skerra::fuzz {
namespace {

using support::loop;
using support::tensor;
using support::xy;

constexpr unsigned none = UINT_MAX;
constexpr double pi = std::numbers::pi, infinity = HUGE_VAL, not_a_number = NAN;

/// Each choice takes one byte. After the last there are zeros, which always make the plainest choice.
class choices {
 public:
  explicit choices(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  bool exhausted() const { return rest_.empty(); }

  // One byte is spent even when `n` is 0. For byte 200 and `n` 7 the result is 200 % 7 = 4. With
  // `n` above 256, results from 256 on are out of reach.
  unsigned below(std::size_t n) {
    if (rest_.empty()) return 0;
    const unsigned byte = rest_.front();
    rest_ = rest_.subspan(1);
    return n == 0 ? 0 : byte % n;
  }

  // Tests for the highest remainder, not for zero, so that spent input answers false for every `n`
  // above 1.
  bool one_in(unsigned n) { return below(n) == n - 1; }

  /// In [-1, 1), and round enough for points to fall on each other and on edges.
  double offset() { return static_cast<std::int8_t>(below(256)) / 128.0; }
  // In [0, 1], both ends included.
  double fraction() { return below(256) / 255.0; }

  template <class T>
  T among(std::initializer_list<T> values) {
    // Put the plainest value first, since spent input picks it. Repeating a value raises its odds.
    return values.begin()[below(values.size())];
  }

  /// Mostly `usual`.
  template <class T>
  T rarely(unsigned n, T usual, std::initializer_list<T> others) {
    // `usual` is worked out by the caller before this call, so bytes it draws are spent even if
    // one of `others` replaces it.
    return one_in(n) ? among(others) : usual;
  }

 private:
  // A view, so the bytes must outlive the decoder.
  std::span<const std::uint8_t> rest_;
};

// Each array becomes one column, written through a pointer to its first entry, which relies on
// columns being contiguous.
template <class T, std::size_t Rows>
dense2D<T> matrix_of(const std::vector<std::array<T, Rows>>& columns) {
  dense2D<T> matrix(Rows, columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j) std::ranges::copy(columns[j], &matrix(0, j));
  return matrix;
}

dense1D<unsigned> vector_of(const std::vector<unsigned>& entries) {
  dense1D<unsigned> vector(entries.size());
  std::ranges::copy(entries, vector.begin());
  return vector;
}

/// The job is drawn within about [-1, 1] x [-1, 1], and put in its place at the end.
class decoder {
 public:
  explicit decoder(std::span<const std::uint8_t> bytes) : choose_(bytes) {}

  decoded_job decode() {
    // Bounds the size of the job; bytes left after the last edit are ignored.
    constexpr unsigned most_edits = 24;
    choose_settings();
    const placement place = choose_placement();
    if (job_.mode.basic_mode == 1)
      add_given_mesh();
    else if (choose_.one_in(16))
      add_ribbon();
    else
      add_contour({0, 0}, 1, choose_.one_in(8));
    if (job_.mode.basic_mode == 2) isolated_.push_back(add_node(any_place()));
    for (unsigned k = 0; k < most_edits && !choose_.exhausted(); ++k) edit();
    write_record(place);
    return job_;
  }

 private:
  // `scale` and `origin` map the unit drawing to the final coordinates. `metrics_follow` tells
  // whether metrics are converted along with them, and `rows` is the row count of `pos`.
  struct placement {
    xy scale, origin;
    bool metrics_follow;
    unsigned rows;
  };

  // Settings.

  void choose_settings() {
    using settings = mesher::operating_mode_type;
    settings& mode = job_.mode;
    // Apart from the rare 3, mode 0 comes up five times in eight, mode 1 twice and mode 2 once.
    mode.basic_mode = choose_.one_in(64) ? 3 : choose_.among({0, 0, 0, 0, 0, 1, 1, 2});
    // Toggling rather than assigning keeps the defaults of the settings when the bytes are zero.
    for (bool settings::*flag : {&settings::strict_flag, &settings::all_quad_flag, &settings::structured_flag})
      mode.*flag ^= choose_.one_in(2);
    // Each bit survives the AND for a quarter of all byte pairs, so few flags flip at a time.
    // Bytes 202 and 105 give 72, bits 3 and 6, which flips `smoothing_flag` and
    // `topology_change_flag`.
    const unsigned flips = choose_.below(256) & choose_.below(256);
    unsigned bit = 0;
    // Bits are dealt from the lowest up in this order. There are eight bits for eight flags; a
    // ninth would never flip.
    for (bool settings::*flag :
         {&settings::refine_flag, &settings::boundary_background_flag, &settings::extract_boundary_flag,
          &settings::smoothing_flag, &settings::node_insertion_flag, &settings::node_removal_flag,
          &settings::topology_change_flag, &settings::by_subdomain_flag})
      mode.*flag ^= (flips >> bit++ & 1) != 0;
    mode.nodes_limit = choose_.one_in(4) ? choose_.below(100) : 200;
  }

  void change_setting() {
    mesher::operating_mode_type& mode = job_.mode;
    // A share of `most`, or one time in four an extreme that `most` does not bound.
    const auto real = [&](double most) {
      return choose_.rarely(4, most * choose_.fraction(),
                            {0.0, 1e-300, 1e-9, 1e9, 1e300, DBL_MAX, infinity, not_a_number, -1.0});
    };
    switch (choose_.below(11)) {
      case 0: mode.optim_level = choose_.below(12); break;
      case 1: mode.subdomain_rule = choose_.below(4); break;
      case 2: mode.edge_histogram_flag = true; break;
      case 3: mode.uniform_metric = any_metric(); break;
      case 4: mode.uniform_metric_blend = real(4); break;
      case 5: mode.shape_weight = real(1); break;
      case 6: mode.quad_weight = real(1); break;
      case 7: mode.min_quad_quality = real(1); break;
      case 8: mode.refinement_spacing = real(4); break;
      case 9: mode.by_subdomain_flag = mode.structured_flag = true; break;
      default: job_.interrupt_at = choose_.below(128);
    }
  }

  placement choose_placement() {
    // A power of ten from 1e-150 to 1e150. The exponent stops at 150 so that the square of the
    // scale, needed for the metrics, is still a normal double.
    const double scale = choose_.one_in(8) ? std::pow(10.0, std::round(150 * (2 * choose_.fraction() - 1))) : 1;
    // The -1 mirrors the drawing, which turns every loop and element the other way round.
    const double aspect = choose_.rarely(8, 1.0, {0.5, 0.1, 1e-2, 1e-3, 1e-6, 1e-12, -1.0});
    // Far from the origin the drawing loses digits. At scale 1 and distance 1e16 neighbouring
    // doubles are 2 apart, so different nodes fall together.
    const double distance = choose_.one_in(8) ? scale * std::pow(10.0, choose_.below(17)) : 0;
    return {{scale, scale * aspect}, {distance, -0.7 * distance}, !choose_.one_in(8), choose_.one_in(16) ? 3u : 2u};
  }

  // Pieces.

  xy any_place() { return {choose_.offset(), choose_.offset()}; }
  // Reaches the first 256 nodes only. Callers index `nodes_` with the result, so there must be a
  // node already; the starting shape sees to that.
  unsigned any_node() { return choose_.below(nodes_.size()); }
  // Zero, or a power of ten from 0.1 down to 1e-17, which is too small to change a coordinate near
  // 1.
  double tiny() { return choose_.one_in(4) ? 0 : std::pow(10.0, -1.0 - choose_.below(17)); }

  xy near(xy p) {
    const double reach = tiny();
    return {p.x + reach * choose_.offset(), p.y + reach * choose_.offset()};
  }

  // Picks a point from the start of the edge up to just short of its end; spent input gives the
  // middle.
  xy on_an_edge() {
    if (edges_.empty()) return any_place();
    const auto [from, to] = edges_[choose_.below(edges_.size())];
    const double t = 0.5 + choose_.offset() / 2;
    return {std::lerp(nodes_[from].x, nodes_[to].x, t), std::lerp(nodes_[from].y, nodes_[to].y, t)};
  }

  xy awkward_place() {
    switch (choose_.below(4)) {
      case 0:
      case 1: return any_place();
      case 2: return near(nodes_[any_node()]);
      default: return near(on_an_edge());
    }
  }

  tensor sound_metric() {
    // Usually from 0.05 to just under 3.2, and 0.4 at offset 0. The rare branch spans 1e-150 to
    // nearly 1e150, but the cube crowds it around 1: offset 0.5 gives an exponent of 18.75, not
    // 75.
    const double size =
        choose_.one_in(8) ? std::pow(10.0, 150 * std::pow(choose_.offset(), 3)) : 0.4 * std::pow(8.0, choose_.offset());
    const double stretch = choose_.among({1.0, 1.0, 1.0, 2.0, 4.0, 10.0, 1e3, 1e6});
    return support::metric_of(size, size / stretch, pi * choose_.offset());
  }

  tensor any_metric() {
    tensor m = sound_metric();
    // Overwrites a single entry, so the result may be singular, indefinite or not finite. The
    // value is drawn before the index, as the right side of an assignment is evaluated first.
    if (choose_.one_in(4))
      m[choose_.below(3)] = choose_.among({0.0, -1.0, 1e-320, 1e300, DBL_MAX, infinity, not_a_number});
    return m;
  }

  unsigned add_node(xy p) {
    nodes_.push_back(p);
    return static_cast<unsigned>(nodes_.size() - 1);
  }

  // `points` must not be empty. Each edge runs to the node after it, and the last is then bent
  // back: four points from node 10 give 10-11, 11-12, 12-13 and 13-14, which becomes 13-10.
  void add_loop(const loop& points) {
    const auto first = static_cast<unsigned>(nodes_.size());
    for (const xy p : points) {
      const unsigned node = add_node(p);
      edges_.push_back({node, node + 1});
    }
    edges_.back()[1] = first;
  }

  /// A square, or a polygon that is star-shaped unless it winds twice, with its sides divided.
  void add_contour(xy centre, double radius, bool clockwise) {
    loop corners{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Kinds 0 to 3 keep the square, 4 to 7 give a regular polygon of 3 to 9 corners, and from 8 on
    // each corner is pulled in to between 0.2 and 1 of the radius.
    if (const unsigned kind = choose_.below(16); kind >= 4) {
      corners = support::circle({0, 0}, 1, 3 + choose_.below(7));
      for (xy& corner : corners) {
        const double reach = kind >= 8 ? 1 - 0.8 * choose_.fraction() : 1;
        // Squares the corner as a complex number, which doubles its angle and keeps its length of
        // 1. Six corners then visit three directions twice.
        if (kind == 15) corner = {corner.x * corner.x - corner.y * corner.y, 2 * corner.x * corner.y};
        corner = {reach * corner.x, reach * corner.y};
      }
    }
    if (clockwise) std::ranges::reverse(corners);

    // Mostly even, so that the loop has an even number of edges whatever its number of corners.
    // Uneven sides give no such promise.
    const unsigned usual_steps = choose_.among({2, 2, 4, 4, 1, 3, 6, 2});
    const bool uneven = choose_.one_in(4);
    loop points;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const xy a = corners[i], b = corners[(i + 1) % corners.size()];
      const unsigned steps = uneven ? 1 + choose_.below(6) : usual_steps;
      // Stops short of `b`, which the next side adds as its own first point.
      for (unsigned k = 0; k < steps; ++k) {
        const double t = 1.0 * k / steps;
        points.push_back({centre.x + radius * std::lerp(a.x, b.x, t), centre.y + radius * std::lerp(a.y, b.y, t)});
      }
    }
    add_loop(points);
  }

  /// A four-sided arc that bends gently enough for a grid, and may curl round onto itself.
  void add_ribbon() {
    // `along` is even, from 2 to 84, so the total of 2 * (`along` + `across`) edges is even too.
    const unsigned along = 2 + 2 * choose_.below(42), across = choose_.among({2, 1, 4});
    const double width = choose_.among({0.1, 0.25, 0.5}), drift = choose_.among({0.0, 0.05, 0.3});
    const auto at = [&](unsigned i, unsigned j) {
      // At 0.085 radians a step, the arc passes a full turn from 74 steps on. Each turn moves it
      // inwards by `drift`: 0.3 clears a width of 0.25, while smaller drifts make the ends
      // overlap.
      const double angle = 0.085 * i, radius = 1 - width * j / across - drift * angle / (2 * pi);
      return xy{radius * std::cos(angle), radius * std::sin(angle)};
    };
    loop points;
    for (unsigned i = 0; i < along; ++i) points.push_back(at(i, 0));
    for (unsigned j = 0; j < across; ++j) points.push_back(at(along, j));
    for (unsigned i = along; i > 0; --i) points.push_back(at(i, across));
    for (unsigned j = across; j > 0; --j) points.push_back(at(0, j));
    add_loop(points);
  }

  /// The cells of a grid of new nodes, counter-clockwise.
  std::vector<std::array<unsigned, 4>> add_grid(unsigned nx, unsigned ny, double reach) {
    std::vector<std::array<unsigned, 4>> cells;
    for (unsigned j = 0; j <= ny; ++j)
      for (unsigned i = 0; i <= nx; ++i) {
        const unsigned node = add_node({reach * (2.0 * i / nx - 1), reach * (2.0 * j / ny - 1)});
        // Rows hold `nx` + 1 nodes, so `node - nx - 1` lies right below. With `nx` 2 and nodes
        // from 0, node 4 closes the cell 0, 1, 4, 3.
        if (i != 0 && j != 0) cells.push_back({node - nx - 2, node - nx - 1, node, node - 1});
      }
    return cells;
  }

  void add_given_mesh() {
    const unsigned nx = 1 + choose_.below(6), ny = 1 + choose_.below(6), split_every = choose_.below(4);
    unsigned count = 0;
    // At 0 no cell is split, at 1 every cell, at 3 every third. `none` fills the fourth place of a
    // triangle.
    for (const auto [a, b, c, d] : add_grid(nx, ny, 1))
      if (split_every != 0 && ++count % split_every == 0)
        elements_.insert(elements_.end(), {{a, b, c, none}, {a, c, d, none}});
      else
        elements_.push_back({a, b, c, d});
    // At most half the smaller grid spacing. The sines scatter the nodes repeatably without
    // spending a byte on each.
    const double shake = choose_.fraction() / std::max(nx, ny);
    for (unsigned node = 0; node < nodes_.size(); ++node)
      nodes_[node] = {nodes_[node].x + shake * std::sin(7.0 * node * node),
                      nodes_[node].y + shake * std::sin(5.0 * node)};
  }

  /// Gives the nodes from `first` on metrics that pass from one to another across the domain.
  void add_metrics(std::size_t first) {
    const tensor left = sound_metric(), right = choose_.one_in(2) ? sound_metric() : left;
    // Nodes before `first` that had no metric get zeros. Nodes added later have none, so
    // `metrics_` may be shorter than `nodes_`.
    metrics_.resize(nodes_.size());
    for (std::size_t node = first; node < nodes_.size(); ++node) {
      // The clamp keeps `t` a blend of the two metrics even for background nodes far outside;
      // beyond them an entry could turn negative.
      const double t = std::clamp(0.5 + nodes_[node].x / 2, 0.0, 1.0);
      for (unsigned i = 0; i < 3; ++i) metrics_[node][i] = std::lerp(left[i], right[i], t);
    }
  }

  void add_background() {
    const std::size_t first = nodes_.size();
    const unsigned n = 1 + choose_.below(3);
    // The grid reaches past the usual domain, just covers it, covers only its middle, or dwarfs
    // it.
    for (const auto [a, b, c, d] : add_grid(n, n, choose_.among({1.25, 1.0, 0.5, 1e3})))
      background_.insert(background_.end(), {{a, b, c}, {a, c, d}});
    add_metrics(first);
  }

  void add_line() {
    unsigned from = choose_.one_in(2) ? any_node() : add_node(any_place());
    const xy start = nodes_[from], end = awkward_place();
    const unsigned steps = choose_.among({2, 1, 4, 3});
    for (unsigned k = 1; k <= steps; ++k) {
      const unsigned to =
          add_node({std::lerp(start.x, end.x, 1.0 * k / steps), std::lerp(start.y, end.y, 1.0 * k / steps)});
      edges_.push_back({std::exchange(from, to), to});
    }
  }

  // Edits.

  void edit() {
    // The number of cases sets the odds. An edit may find nothing to work on: some then do
    // nothing, while `damage` adds a column.
    switch (choose_.below(20)) {
      case 0:
      case 1:
      case 2: return change_setting();
      case 3:
      case 4: {
        const xy p = any_place();
        const double radius = choose_.among({0.15, 0.25, 0.0625, 0.5, 1e-4});
        // Halving the centre keeps even the largest radius, 0.5, within the unit drawing.
        return add_contour({p.x / 2, p.y / 2}, radius, !choose_.one_in(2));
      }
      case 5: return add_line();
      case 6: return isolated_.push_back(choose_.one_in(4) ? any_node() : add_node(awkward_place()));
      case 7: return repulsive_.push_back(choose_.one_in(4) ? any_node() : add_node(awkward_place()));
      case 8:
      case 9: return add_metrics(0);
      case 10: return set_one_metric();
      case 11: return add_background();
      case 12: return damage(background_);
      case 13:
      case 14: return move_node();
      case 15: return damage(edges_);
      case 16: return split_edge();
      case 17: return damage(elements_);
      default: return edit_given_mesh();
    }
  }

  void set_one_metric() {
    const tensor m = any_metric();
    metrics_.resize(nodes_.size());
    metrics_[any_node()] = {m[0], m[1], m[2]};
  }

  void move_node() {
    // The reference holds because `awkward_place` adds no node; growing `nodes_` here could leave
    // it dangling.
    xy& p = nodes_[any_node()];
    const xy to = awkward_place();
    const double t = choose_.among({0.125, 0.25, 1.0, 1.0});
    p = {std::lerp(p.x, to.x, t), std::lerp(p.y, to.y, t)};
    p.x = choose_.rarely(16, p.x, {1e6, -1e20, 1e150, DBL_MAX, infinity, not_a_number});
  }

  /// Twice, which keeps the parity.
  void split_edge() {
    if (edges_.empty()) return;
    const std::size_t j = choose_.below(edges_.size());
    // Edge `j` keeps its first part, so the second pass splits that part again: 0.5 twice puts
    // nodes at a half and a quarter. A `t` of 0 makes an edge without length.
    for (const double t : {choose_.fraction(), choose_.one_in(4) ? tiny() : 0.5}) {
      const auto [from, to] = edges_[j];
      edges_[j][1] = add_node({std::lerp(nodes_[from].x, nodes_[to].x, t), std::lerp(nodes_[from].y, nodes_[to].y, t)});
      edges_.push_back({edges_[j][1], to});
    }
  }

  template <std::size_t N>
  static void reverse(std::array<unsigned, N>& column) {
    // Stops at `none`, so the filler of a triangle stays last: 5, 6, 7, `none` becomes 7, 6, 5,
    // `none`.
    std::reverse(column.begin(), std::ranges::find(column, none));
  }

  /// Drops, repeats, reverses or reconnects a column, or adds one at random.
  template <std::size_t N>
  void damage(std::vector<std::array<unsigned, N>>& columns) {
    const unsigned how = choose_.below(7);
    if (columns.empty() || how == 0) {
      for (unsigned& node : columns.emplace_back()) node = any_node();
      return;
    }
    const std::size_t j = choose_.below(columns.size());
    switch (how) {
      case 1: columns.erase(columns.begin() + j); break;
      case 2: columns.push_back(columns[j]); break;
      // Falls through to reverse the original, which leaves two copies running opposite ways.
      case 3: columns.push_back(columns[j]); [[fallthrough]];
      case 4: reverse(columns[j]); break;
      case 5: std::ranges::for_each(columns, reverse<N>); break;
      // May repeat the column's first node, or fill the fourth place of a triangle and so make it
      // a quadrilateral.
      default: columns[j][choose_.below(N)] = choose_.one_in(4) ? columns[j][0] : any_node();
    }
  }

  void edit_given_mesh() {
    if (elements_.empty()) return;
    const std::size_t e = choose_.below(elements_.size());
    const std::array<unsigned, 4> element = elements_[e];
    switch (choose_.below(4)) {
      // This edge follows the element's own direction and the next case runs against it. Both use
      // the first three entries, which triangles have too.
      case 0: edges_.push_back({element[0], element[1]}); break;
      case 1: edges_.push_back({element[2], element[1]}); break;
      case 2: elements_.erase(elements_.begin() + e); break;
      default:
        // Colours start at 1, then a run of up to 16 elements from `e` gets another one, cut off
        // at the last element.
        colors_.resize(elements_.size(), 1);
        std::fill_n(colors_.begin() + e, std::min<std::size_t>(1 + choose_.below(16), colors_.size() - e),
                    choose_.among({2u, 3u, 0u, none, none - 1}));
    }
  }

  // The record.

  void write_record(const placement& place) {
    mesher::data_type& data = job_.data;
    data.pos = dense2D<double>(place.rows, nodes_.size());
    for (std::size_t node = 0; node < nodes_.size(); ++node) {
      data.pos(0, node) = place.origin.x + place.scale.x * nodes_[node].x;
      data.pos(1, node) = place.origin.y + place.scale.y * nodes_[node].y;
    }
    if (place.metrics_follow) {
      const auto follow = [s = place.scale](auto& m) {
        // A size h has the entry 1 / h², so stretching by s divides it by s². At scale 10 an entry
        // of 4, size 0.5, becomes 0.04, size 5. Mirroring flips the sign of the mixed entry.
        m = {m[0] / (s.x * s.x), m[1] / (s.x * s.y), m[2] / (s.y * s.y)};
      };
      std::ranges::for_each(metrics_, follow);
      follow(job_.mode.uniform_metric);
    }
    // Later edits may have added or dropped elements, so the colours are brought back to one per
    // element. Without any, they stay empty.
    if (!colors_.empty()) colors_.resize(elements_.size(), 1);
    data.metrics = matrix_of(metrics_);
    data.connectB = matrix_of(edges_);
    data.background_mesh = matrix_of(background_);
    data.connectM = matrix_of(elements_);
    data.isolated_nodes = vector_of(isolated_);
    data.repulsive_points = vector_of(repulsive_);
    data.colors = vector_of(colors_);
  }

  choices choose_;
  decoded_job job_;
  std::vector<xy> nodes_;
  std::vector<std::array<double, 3>> metrics_;
  std::vector<std::array<unsigned, 2>> edges_;
  std::vector<std::array<unsigned, 3>> background_;
  std::vector<std::array<unsigned, 4>> elements_;
  std::vector<unsigned> isolated_, repulsive_, colors_;
};

}  // namespace

// Takes any length. No bytes at all give mode 0 with default flags and a square of eight edges,
// unedited.
decoded_job decode_job(std::span<const std::uint8_t> bytes) { return decoder(bytes).decode(); }

}  // namespace vorn::skerra::fuzz
