// All that a phase needs to talk to the host: the callbacks, its place in the progress tree, and the codes of the run.
#pragma once

#include <new>

#include "kernel/report/diagnostics.h"
#include "kernel/report/progress_node.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

/// The first error stands, and replaces the texts of a warning.
void raise_error(mesher::data_type& data, const diagnostic_text& error);

/// The first warning stands, unless an interruption follows; none is written after an error.
void raise_warning(mesher::data_type& data, const diagnostic_text& warning);

struct host_callbacks {
  display_callback display_fn = nullptr;
  interrupt_callback interrupt_fn = nullptr;
  void* user_pointer = nullptr;
};

/// A handle: its copies share the progress node.
class message_handler {
 public:
  /// The root handler of a run whose codes go into `data`.
  message_handler(const host_callbacks& host, mesher::data_type& data, double progress_start, double progress_span)
      : host_(host), data_(&data), root_(new progress_node(1, progress_start, progress_span)), progress_(root_) {}

  progress_node& own_progress() const { return *progress_; }

  /// A handler on the existing sub-phase `i`.
  message_handler phase_handler(unsigned i) const { return on(progress_->phase(i)); }

  /// A handler on a new sub-phase.
  message_handler sub_handler(double weight, std::size_t steps) const {
    return on(progress_->add_phase(weight, steps));
  }

  void pop_phases(std::size_t count) const { progress_->pop_phases(count); }

  /// Completes this handler's node and tells the host, whose answer does not count here.
  void finish() const;
  void end_phase(unsigned i) const { phase_handler(i).finish(); }

  void display(const phase_text& text) const;

  void fail(const diagnostic_text& error) const { raise_error(*data_, error); }
  void warn(const diagnostic_text& warning) const { raise_warning(*data_, warning); }

  bool failed() const { return data_->error_code != 0; }

  /// Whether the run has failed or been interrupted, without asking the host.
  bool stopped() const { return failed() || data_->warning_code == warning_interruption; }

  /// The same after giving the host its chance to interrupt.
  bool interrupted() const;

  /// For a long loop: asks the host at every so many steps, from the first on.
  bool interrupted_at(std::size_t step) const { return step % steps_between_polls == 0 && interrupted(); }

  /// Runs `work`, which calls no callback, and reports `shortage` if it runs out of memory.
  template <class Work>
  void guard_memory(const diagnostic_text& shortage, Work work) const {
    try {
      work();
    } catch (const std::bad_alloc&) {
      fail(shortage);
    }
  }

 private:
  static constexpr std::size_t steps_between_polls = 10000;

  message_handler on(const Ptr<progress_node>& node) const {
    message_handler other = *this;
    other.progress_ = node;
    return other;
  }

  host_callbacks host_;
  mesher::data_type* data_;
  Ptr<progress_node> root_, progress_;
};

using message_handler_t3 = message_handler;
using message_handler_q4 = message_handler;

}  // namespace vorn::skerra
