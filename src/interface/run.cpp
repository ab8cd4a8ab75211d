// The entry point. A job is worked out in a record of its own, and the host's is only written once nothing can fail.

#include <algorithm>
#include <cfloat>
#include <functional>
#include <new>
#include <tuple>

#include "interface/by_subdomain.h"
#include "interface/working_scale.h"
#include "quad/delaunay_q4.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {
namespace {

using data_type = mesher::data_type;

bool passes_checks(const mesher::operating_mode_type& mode, data_type& data) {
  if (!mode.valid())
    raise_error(data, diagnostic::bad_settings);
  else if (mode.basic_mode == regularize_mode && data.connectM.empty())
    raise_error(data, diagnostic::no_given_mesh);
  else if (!data.valid())
    raise_error(data, diagnostic::bad_data);
  return !data.error_raised();
}

/// The record after the run. It shares the arrays that the run has not replaced.
data_type work_out(mesher::operating_mode_type mode, const data_type& data) {
  const stopwatch timer;
  data_type result;
  result.shallow_copy(data);
  const working_scale scale(data, mode.basic_mode);
  scale.apply(mode, result);
  if (scale.fault() != nullptr) {
    raise_error(result, *scale.fault());
    write_no_mesh(result);
  } else if (may_mesh_by_subdomain(mode, result) && mesh_subdomain_by_subdomain(mode, result)) {
    result.mesh_time = timer.seconds() - result.optim_time;
  } else {
    delaunay_q4(mode, result).run();
  }
  scale.undo(result);

  if (mode.basic_mode == regularize_mode && result.n_elements == 0) {
    result.connectB = data.connectB;
    result.connectM = data.connectM;
    result.colors = data.colors;
  }
  return result;
}

template <class T>
bool take_shape(dense1D<T>& array, const dense1D<T>& model) {
  return array.resize(model.size());
}

template <class T>
bool take_shape(dense2D<T>& array, const dense2D<T>& model) {
  return array.resize(model.rows(), model.cols());
}

template <class A, class B>
bool may_overlap(const A& a, const B& b) {
  const auto end_of = [](const auto& array) {
    if constexpr (requires { array.ld(); })
      return array.data() + (array.cols() - 1) * array.ld() + array.rows();
    else
      return array.data() + array.size();
  };
  const std::less<const void*> before;
  return !a.empty() && !b.empty() && before(a.data(), end_of(b)) && before(b.data(), end_of(a));
}

/// An output on its way into the storage that the host's array already has, where those who share it will see it.
template <class Array>
class delivery {
 public:
  /// Makes room there, and lets the field of `result` hold it. The output keeps its own storage where the host has
  /// none, or where it would overwrite another array of the record.
  delivery(Array data_type::*field, data_type& result, const data_type& host)
      : values_(result.*field), target_(host.*field) {
    if (values_.empty() || target_.empty() || may_overlap(values_, target_)) return;
    if (!take_shape(target_, values_)) throw std::bad_alloc();
    const auto spares = [&](const auto&... others) {
      return ((static_cast<const void*>(&others) == &(host.*field) || !may_overlap(target_, others)) && ...);
    };
    in_place_ = spares(host.pos, host.metrics, host.connectB, host.isolated_nodes, host.repulsive_points,
                       host.background_mesh, host.connectM, host.colors);
    if (in_place_) result.*field = target_;
  }

  void write() noexcept {
    if (in_place_) std::copy_n(values_.data(), values_.size(), target_.data());
  }

 private:
  const Array values_;
  Array target_;
  bool in_place_ = false;
};

void deliver(data_type& result, data_type& data) {
  std::tuple outputs{delivery(&data_type::pos, result, data), delivery(&data_type::metrics, result, data),
                     delivery(&data_type::connectB, result, data), delivery(&data_type::connectM, result, data),
                     delivery(&data_type::colors, result, data)};
  data.shallow_copy(result);
  std::apply([](auto&... output) { (output.write(), ...); }, outputs);
}

/// The elements of an earlier run are no result of this one; a given mesh is an input, and stays.
void abandon(const mesher::operating_mode_type& mode, data_type& data, const diagnostic_text& cause) {
  raise_error(data, cause);
  if (mode.basic_mode == generate_mode || mode.basic_mode == triangulate_mode) data.connectM.clear();
  if (mode.basic_mode == generate_mode) data.colors.clear();
}

}  // namespace

void mesher::run(data_type& data) const {
  const stopwatch timer;
  try {
    data.clear_data_out();
    if (!passes_checks(mode, data)) return;
    data_type result = work_out(mode, data);
    deliver(result, data);
  } catch (const std::bad_alloc&) {
    abandon(mode, data, diagnostic::out_of_memory);
  } catch (...) {
    abandon(mode, data, diagnostic::unknown_exception);
  }
  data.total_time = timer.seconds();
  data.speed = data.total_time > 0 ? data.n_elements / data.total_time : DBL_MAX;
}

}  // namespace vorn::skerra
