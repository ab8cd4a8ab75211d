/*
 * Replaces the global allocation functions so that blocks are counted per thread and chosen
 * requests fail. The forms of new and delete below lead to one pair of functions over malloc and
 * free, where memory_shortage is asked first.
 */
#include "support/allocations.h"

#include <cstdlib>
#include <new>

namespace vorn::skerra::support {
namespace {

// Signed, because a thread can free blocks that another has allocated.
thread_local std::ptrdiff_t blocks = 0;

void* allocate(std::size_t bytes) noexcept {
  // Each request is numbered here, refused or not. malloc(0) may return null, which would pass for
  // a failure, so at least one byte is asked for.
  void* const block = memory_shortage::refuses_next() ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
  blocks += block != nullptr;
  return block;
}

void* allocate_or_throw(std::size_t bytes) {
  if (void* const block = allocate(bytes)) return block;
  throw std::bad_alloc();
}

void deallocate(void* block) noexcept {
  // Deleting null is allowed and must not change the count.
  blocks -= block != nullptr;
  std::free(block);
}

}  // namespace

std::ptrdiff_t live_blocks() { return blocks; }

}  // namespace vorn::skerra::support

// Each form is replaced: those of a sanitizer would not forward to ours.
namespace support = vorn::skerra::support;
void* operator new(std::size_t bytes) { return support::allocate_or_throw(bytes); }
void* operator new[](std::size_t bytes) { return support::allocate_or_throw(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return support::allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return support::allocate(bytes); }
void operator delete(void* block) noexcept { support::deallocate(block); }
void operator delete[](void* block) noexcept { support::deallocate(block); }
void operator delete(void* block, std::size_t) noexcept { support::deallocate(block); }
void operator delete[](void* block, std::size_t) noexcept { support::deallocate(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { support::deallocate(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { support::deallocate(block); }
