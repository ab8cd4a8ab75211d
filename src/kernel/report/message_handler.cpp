/*
 * Records how a run ends in the host's data and passes progress and messages to its callbacks.
 * Errors and warnings share one pair of text buffers, so the codes already set decide who may
 * write. Progress is evaluated from the root, whichever phase the handler stands on.
 */
#include "kernel/report/message_handler.h"

#include <string_view>

namespace vorn::skerra {
namespace {

template <std::size_t N>
void copy_text(std::string_view text, char (&buffer)[N]) {
  // copy() returns the number of characters written, at most N - 1, so a longer text is cut and
  // the terminator still fits.
  buffer[text.copy(buffer, N - 1)] = '\0';
}

void write_texts(mesher::data_type& data, const diagnostic_text& texts) {
  copy_text(texts.message, data.message);
  copy_text(texts.detail, data.detail);
}

}  // namespace

void raise_error(mesher::data_type& data, const diagnostic_text& error) {
  if (data.error_code != 0) return;
  data.error_code = error.code;
  write_texts(data, error);
}

void raise_warning(mesher::data_type& data, const diagnostic_text& warning) {
  if (data.error_code != 0 || (data.warning_code != 0 && warning.code != warning_interruption)) return;
  data.warning_code = warning.code;
  write_texts(data, warning);
}

void message_handler::finish() const {
  progress_->complete();
  if (host_.interrupt_fn != nullptr) host_.interrupt_fn(host_.user_pointer, root_->evaluate());
}

void message_handler::display(const phase_text& text) const {
  if (host_.display_fn != nullptr) host_.display_fn(host_.user_pointer, text.level, text.text);
}

bool message_handler::interrupted() const {
  // stopped() comes first, so the host is not asked again once the run has failed or been
  // interrupted.
  if (!stopped() && host_.interrupt_fn != nullptr && host_.interrupt_fn(host_.user_pointer, root_->evaluate()))
    warn(diagnostic::interruption);
  return stopped();
}

}  // namespace vorn::skerra
