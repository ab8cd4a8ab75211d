// Maps and sets whose keys are node pairs. They list their entries in the order of insertion, so nothing depends on
// the hash, and a stored pair keeps the direction in which it first came.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/topology/element.h"

namespace vorn::skerra {

/// (a, b) and (b, a) are two keys.
struct directed_edge_hash {
  static constexpr std::uint64_t key(edge e) { return std::uint64_t{e.from} << 32 | e.to; }
};

/// (a, b) and (b, a) are one key.
struct symmetric_edge_hash {
  static constexpr std::uint64_t key(edge e) { return directed_edge_hash::key(e.ascending()); }
};

template <class Value, class Hash = symmetric_edge_hash>
class edge_hash_table {
 public:
  struct entry {
    edge nodes;
    [[no_unique_address]] Value value;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  /// Null if absent.
  const entry* find(edge e) const {
    if (entries_.empty()) return nullptr;
    const unsigned index = slots_[probe(e)];
    return index == no_id ? nullptr : &entries_[index];
  }

  bool contains(edge e) const { return find(e) != nullptr; }

  /// The entry with this key, and whether it is new; an existing one keeps its value.
  std::pair<entry&, bool> insert(edge e, const Value& value = {}) {
    if (2 * entries_.size() >= slots_.size()) grow();
    unsigned& index = slots_[probe(e)];
    if (index != no_id) return {entries_[index], false};
    entries_.push_back({e, value});
    index = static_cast<unsigned>(entries_.size() - 1);
    return {entries_.back(), true};
  }

  /// Keeps the memory, and costs nothing however large the table was.
  void clear() {
    entries_.clear();
    slots_.clear();
  }

 private:
  /// The slot that holds the key, or the empty one where it belongs.
  std::size_t probe(edge e) const {
    constexpr std::uint64_t golden_ratio = 0x9e3779b97f4a7c15;
    const std::uint64_t key = Hash::key(e);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = ((key * golden_ratio) >> 32) & mask;
    while (slots_[slot] != no_id && Hash::key(entries_[slots_[slot]].nodes) != key) slot = (slot + 1) & mask;
    return slot;
  }

  void grow() {
    slots_.assign(std::max<std::size_t>(32, 2 * slots_.size()), no_id);
    for (unsigned i = 0; i < entries_.size(); ++i) slots_[probe(entries_[i].nodes)] = i;
  }

  std::vector<entry> entries_;
  std::vector<unsigned> slots_;  // indices into entries_; a power of two of them, at most half in use
};

struct no_value {};
using edge_set = edge_hash_table<no_value>;

}  // namespace vorn::skerra
