// Whatever the file, `load` ends with a documented result, and what it has read survives `save` and another `load`.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra::fuzz {
namespace {

void require(bool holds, const char* fault) {
  if (holds) return;
  std::cerr << "FAULT: " << fault << '\n';
  // Aborting, unlike returning, makes libFuzzer stop and keep the input that led here.
  std::abort();
}

/// A file that never touches a disk.
class memory_file {
 public:
  memory_file() = default;
  // A copy would close the same descriptor a second time.
  memory_file(const memory_file&) = delete;
  ~memory_file() { close(descriptor_); }

  bool append(const std::uint8_t* bytes, std::size_t size) const {
    // This also catches a failed `memfd_create`: writing to descriptor -1 returns -1, which equals
    // no size.
    return write(descriptor_, bytes, size) == static_cast<ssize_t>(size);
  }
  const char* name() const { return name_.c_str(); }

 private:
  int descriptor_ = memfd_create("job", 0);
  // Opening this path gives a file offset of its own, so reading starts at 0 although `append`
  // left the descriptor's offset at the end. Must stay declared after `descriptor_`, which it
  // reads.
  std::string name_ = "/proc/self/fd/" + std::to_string(descriptor_);
};

template <class Array>
bool same_entries(const Array& a, const Array& b) {
  // NaN differs from itself, so two of them are matched explicitly. Arrays of different sizes are
  // unequal.
  return std::equal(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(),
                    [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

void load_and_save(const std::uint8_t* bytes, std::size_t size) {
  const memory_file file;
  require(file.append(bytes, size), "the input cannot be written");
  mesher::data_type first, second;
  const int result = first.load(file.name());
  // Results -1 and -2 are ordinary refusals of a malformed file; `error_memory`, -199, fails here.
  require(result >= -2, "a small file exhausts the memory");
  // Runs before the return because a failed `load` keeps the sections it had read, and `check`
  // must cope with those too. The verdict need not be 0: a record that yields -5 must yield -5
  // again after the round trip.
  const int verdict = first.check();
  if (result < 0) return;

  require(first.save(file.name(), 16), "the record cannot be saved");
  require(second.load(file.name()) >= 0, "the saved record cannot be loaded");
  require(same_entries(first.pos, second.pos) && same_entries(first.connectB, second.connectB) &&
              same_entries(first.isolated_nodes, second.isolated_nodes) &&
              same_entries(first.repulsive_points, second.repulsive_points) &&
              same_entries(first.background_mesh, second.background_mesh) &&
              same_entries(first.metrics, second.metrics) && same_entries(first.connectM, second.connectM) &&
              same_entries(first.colors, second.colors) && second.check() == verdict,
          "the record changed on its way through a file");
}

}  // namespace
}  // namespace vorn::skerra::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  vorn::skerra::fuzz::load_and_save(bytes, size);
  return 0;
}
