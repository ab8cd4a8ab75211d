#include "kernel/arrays/id_store.h"

#include <new>

#include "kernel/arrays/array_routines.h"
#include "kernel/topology/element.h"

namespace vorn::skerra {

void id_store::grow(std::size_t count) {
  if (count >= no_id) throw std::bad_alloc();
  if (count > free_.size() * word_bits) {
    has_free_.resize(count / word_bits / word_bits + 1);
    free_.resize(count / word_bits + 1);
  }
  size_ = static_cast<unsigned>(count);
}

void id_store::assign(std::size_t count) {
  *this = {};
  grow(count);
}

std::vector<unsigned> id_store::compact() {
  std::vector<unsigned> map = identity_map(size_);
  unsigned count = size_;
  for (unsigned hole = size_; hole-- > 0;) {
    if (!is_free(hole) || hole == --count) continue;
    // The last column may itself be a hole that was filled earlier; its map entry then tells from where.
    const unsigned origin = std::max(count, map[count]);
    map[origin] = hole;
    map[hole] = origin;
  }
  for (unsigned id = 0; id < size_; ++id)
    if (is_free(id)) map[id] = no_id;
  assign(count);
  return map;
}

}  // namespace vorn::skerra
