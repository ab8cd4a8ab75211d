// Ids, edges and elements, and the few facts in which a triangle mesh differs from a mixed one.
//
// Elements run counter-clockwise. Local edge i of a triangle lies opposite corner i; that of a quadrilateral joins
// corners i and i + 1.
#pragma once

#include <array>
#include <climits>
#include <compare>
#include <cstddef>
#include <span>
#include <utility>

#include "kernel/arrays/static_vector.h"

namespace vorn::skerra {

inline constexpr unsigned no_id = UINT_MAX;

inline constexpr unsigned outside_color = 0;
inline constexpr unsigned dead_color = no_id;

/// Whether an element of this colour belongs to a subdomain.
constexpr bool is_live_color(unsigned color) { return color != outside_color && color != dead_color; }

struct edge {
  unsigned from = no_id, to = no_id;

  constexpr edge reversed() const { return {to, from}; }
  constexpr edge ascending() const { return from <= to ? *this : reversed(); }
  constexpr bool has(unsigned node) const { return node == from || node == to; }

  friend constexpr bool operator==(edge, edge) = default;
  friend constexpr std::strong_ordering operator<=>(edge, edge) = default;
};

/// One local edge of one element.
struct edge_ref {
  unsigned element = no_id, local = 0;

  friend constexpr bool operator==(edge_ref, edge_ref) = default;
  friend constexpr std::strong_ordering operator<=>(edge_ref, edge_ref) = default;
};

using triangle = std::array<unsigned, 3>;

/// A quadrilateral, or a triangle with `no_id` as fourth node.
using mixed_element = std::array<unsigned, 4>;

struct layout_t3 {
  static constexpr unsigned rows = 3;
  using element = triangle;
};

struct layout_q4 {
  static constexpr unsigned rows = 4;
  using element = mixed_element;
};

constexpr bool is_quad(const triangle&) { return false; }
constexpr bool is_quad(const mixed_element& e) { return e[3] != no_id; }

template <class Element>
constexpr unsigned corners(const Element& e) {
  return is_quad(e) ? 4 : 3;
}

template <class Element>
constexpr Element filled_with(unsigned id) {
  Element e{};
  e.fill(id);
  return e;
}

template <class Element>
constexpr Element make_triangle(unsigned a, unsigned b, unsigned c) {
  Element e = filled_with<Element>(no_id);
  e[0] = a;
  e[1] = b;
  e[2] = c;
  return e;
}

template <class Element>
constexpr std::span<const unsigned> nodes_of(const Element& e) {
  return {e.data(), corners(e)};
}

/// The node at corner `i`, counted round and round.
template <class Element>
constexpr unsigned corner(const Element& e, unsigned i) {
  return e[is_quad(e) ? i % 4 : i % 3];
}

template <class Element>
constexpr unsigned corner_before(const Element& e, unsigned i) {
  return corner(e, i + corners(e) - 1);
}

/// Where `id` first stands in an element or in its row of neighbours; N if nowhere.
template <std::size_t N>
constexpr unsigned slot_of(const std::array<unsigned, N>& row, unsigned id) {
  unsigned i = 0;
  while (i < N && row[i] != id) ++i;
  return i;
}

template <std::size_t N>
constexpr bool holds(const std::array<unsigned, N>& e, unsigned node) {
  return slot_of(e, node) < N;
}

/// The corner at which local edge `i` starts.
template <class Element>
constexpr unsigned edge_start(const Element& e, unsigned i) {
  return is_quad(e) ? i : (i + 1) % 3;
}

template <class Element>
constexpr edge get_local_edge(const Element& e, unsigned i) {
  const unsigned start = edge_start(e, i);
  return {e[start], corner(e, start + 1)};
}

/// The local edge that starts at corner `i`.
template <class Element>
constexpr unsigned edge_leaving(const Element& e, unsigned i) {
  return is_quad(e) ? i : (i + 2) % 3;
}

/// The local edge that ends at corner `i`.
template <class Element>
constexpr unsigned edge_arriving(const Element& e, unsigned i) {
  return is_quad(e) ? (i + 3) % 4 : (i + 1) % 3;
}

/// The edges of an element in local order.
template <class Element>
constexpr static_vector<edge, 4> sides(const Element& e) {
  static_vector<edge, 4> result;
  for (unsigned i = 0; i < corners(e); ++i) result.push_back(get_local_edge(e, i));
  return result;
}

template <class Elements>
constexpr unsigned count_triangles(const Elements& elements) {
  unsigned count = 0;
  for (const auto& e : elements) count += is_quad(e) ? 0 : 1;
  return count;
}

/// Turns an element clockwise, or back. Its row of neighbours follows through `reverse_neighbors`.
template <class Element>
constexpr void reverse_element(Element& e) {
  std::swap(e[0], e[2]);
}

template <class Element>
constexpr void reverse_neighbors(const Element& e, Element& across) {
  if (is_quad(e)) {
    std::swap(across[0], across[1]);
    std::swap(across[2], across.back());
  } else {
    std::swap(across[0], across[2]);
  }
}

}  // namespace vorn::skerra
