/*
 * Turns the record of a run into text, piece by piece, through one printer that knows where the
 * pieces go and how real numbers are spelled. Both public functions share the same sequence of
 * lines, so a change to the labels shows in saved files and in what a host displays.
 * `write_info_lines` stops after these lines, while `print_info` may add histograms. Nothing here
 * changes the record.
 */
#include "interface/report.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

namespace vorn::skerra {
namespace {

using std::to_string;

// Numbers go through `to_chars`, since `printf` would take its decimal point from the host's locale.

std::string format(double value, std::chars_format notation, int precision) {
  // The longest text asked for is -DBL_MAX with two decimals: a sign, 309 digits, a point and 2
  // decimals make 313 characters, and there is room for 324. The error code of `to_chars` is not
  // looked at, so a much higher precision needs a larger buffer.
  char text[DBL_MAX_10_EXP + 16];
  return {text, std::to_chars(std::begin(text), std::end(text), value, notation, precision).ptr};
}

/// "%.2f"
std::string two_decimals(double value) { return format(value, std::chars_format::fixed, 2); }

/// "%g"
std::string six_digits(double value) { return format(value, std::chars_format::general, 6); }

/// "%E"
std::string scientific(double value) {
  std::string text = format(value, std::chars_format::scientific, 6);
  // Raises the exponent's letter, and infinities and NaN too: 1.5 gives "1.500000E+00", and "inf"
  // gives "INF".
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c += 'A' - 'a';
  return text;
}

// Text wider than `width` comes back whole; the `min` keeps the unsigned difference from wrapping
// around.
std::string right_aligned(std::size_t width, const std::string& text) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

/// A host may have filled the buffer to its last byte.
template <std::size_t N>
std::string text_of(const char (&buffer)[N]) {
  return {buffer, std::find(buffer, buffer + N, '\0')};
}

/// All that the two forms of the report differ in: where the pieces go, and how real numbers are spelled.
struct printer {
  std::function<void(const std::string&)> put;
  // Called through `figure`, which first rounds the value to a float, unlike `measure`.
  std::string (*format_figure)(double);
  std::string (*format_measure)(double);

  // The comma fold keeps the pieces in order and calls `put` once for each, so one line of the
  // report may arrive in several calls.
  void operator()(const auto&... pieces) const { (put(pieces), ...); }

  /// A percentage, a time or a speed.
  std::string figure(double value) const { return format_figure(static_cast<float>(value)); }
  /// An area or a quality.
  std::string measure(double value) const { return format_measure(value); }
};

// The title overwrites as many blanks as it has characters, which keeps the line `width` long: 20
// characters in 40 start at column 10. It must have at most `width` - 2 characters, or it runs
// into the border.
void print_banner(const printer& print, const std::string& name, const std::string& release, std::size_t width) {
  const std::string stars(width, '*');
  const std::string title = name + " (" + release + ")";
  std::string line = '*' + std::string(width - 2, ' ') + '*';
  line.replace((width - title.size()) / 2, title.size(), title);
  print(stars, "\n", line, "\n", stars, "\n");
}

void print_share(const printer& print, const mesher::data_type& data, const char* label, unsigned count, double area) {
  print(label, to_string(count));
  // Without elements there is nothing to divide by, and the count stands alone. Otherwise 30 of
  // 120 elements print as 25 percent; the factor 100.0 makes the whole product a double.
  if (data.n_elements != 0)
    print(" (", print.figure(100.0 * count / data.n_elements), " %, ", print.figure(100 * area / data.area), " %)");
  print("\n");
}

void print_outcome(const printer& print, const mesher::data_type& data, const char* label, int code) {
  print(label, to_string(code), " (", text_of(data.message), ").\n", text_of(data.detail), "\n");
}

void print_info_lines(const printer& print, const mesher::data_type& data) {
  print_banner(print, "VORN SKERRA", version(), 40);
  print("Hard nodes      : ", to_string(data.n_hard_nodes), " (", to_string(data.n_hard_nodes_in), " in)\n");
  print("Hard edges      : ", to_string(data.n_hard_edges), " (", to_string(data.n_hard_edges_in), " in)\n");
  print("Nodes           : ", to_string(data.n_nodes), "\n");
  print("Elements        : ", to_string(data.n_elements), "\n");
  print_share(print, data, "  Quadrangles   : ", data.n_quads, data.area_quads);
  print_share(print, data, "  Triangles     : ", data.n_triangles, data.area_triangles);
  print("Subdomains      : ", to_string(data.n_subdomains), "\n");
  print("Area            : ", print.measure(data.area), "\n");
  print("Qmin            : ", print.measure(data.qmin), "\n");
  print("Mesh time       : ", print.figure(data.mesh_time), " s\n");
  print("Optim time      : ", print.figure(data.optim_time), " s\n");
  print("Total time      : ", print.figure(data.total_time));
  // `mesher::run` sets the speed to DBL_MAX when no time was measured. The test catches this
  // before `figure` would narrow it to a float. Either branch also ends the line begun by the
  // total time.
  if (data.speed < FLT_MAX)
    print(" s (", print.figure(data.speed), " e/s)\n");
  else
    print(" s (INF e/s)\n");

  // An error hides a warning, so at most one outcome is printed.
  if (data.error_raised())
    print_outcome(print, data, "Error: ", data.error_code);
  else if (data.warning_raised())
    print_outcome(print, data, "Warning: ", data.warning_code);
}

/// Each line is one piece.
void print_histogram(const printer& print, const holvi::histogram& h) {
  const auto count = [](std::size_t width, std::size_t n) { return right_aligned(width, to_string(n)); };
  print("Total number of bins     : " + count(12, h.bins()) + " \n",
        "Total number of counts   : " + count(12, h.total_hits()) + " \n",
        "Number of larger values  : " + count(12, h.larger()) + " \n",
        "Number of smaller values : " + count(12, h.smaller()) + " \n",
        "V max                    : " + scientific(h.max_value()) + "\n",
        "V mean                   : " + scientific(h.mean_value()) + "\n",
        "V min                    : " + scientific(h.min_value()) + "\n",
        "\nBin number       -- Bin boundaries --          Hits\n\n");

  // The upper end of a bin is the lower bound of the next, so this is also called with `h.bins()`,
  // one past the last bin.
  const auto bound = [&](std::size_t i) {
    const double value = h.lower_bin_bound(i);
    const std::string text = value <= -DBL_MAX ? "-INF" : value >= DBL_MAX ? "+INF" : two_decimals(value);
    // The extra blank matters only for texts of 16 characters or more, which get no padding: it
    // still parts them from the column before.
    return right_aligned(16, text.starts_with('-') ? text : ' ' + text);
  };
  // Runs from the highest bin down, and not at all without bins. The widths 5, 16, 16 and 14 add
  // up to 51, the length of the heading above, so change them together.
  for (std::size_t i = h.bins(); i-- > 0;) print(count(5, i) + bound(i) + bound(i + 1) + count(14, h.hits(i)) + "\n");
}

}  // namespace

void write_info_lines(const mesher::data_type& data, std::ostream& stream) {
  // `write` is unformatted output, so a width or fill set on the stream cannot alter a piece.
  const auto put = [&](const std::string& piece) { stream.write(piece.data(), std::ssize(piece)); };
  print_info_lines({put, six_digits, six_digits}, data);
}

void mesher::data_type::print_info(display_callback out) const {
  if (!out) return;
  // The text belongs to a temporary string, so the callback may use the pointer only until it
  // returns.
  const printer print{[out](const std::string& piece) { out(nullptr, 0, piece.c_str()); }, two_decimals, scientific};
  print_info_lines(print, *this);
  if (error_raised()) return;

  // A histogram without counts is left out, heading included.
  if (histogram_QS.total_hits() > 0) {
    print("\n************ HISTOGRAM QS ************\n");
    print_histogram(print, histogram_QS);
  }
  if (histogram_QH.total_hits() > 0) {
    print("\n************ HISTOGRAM QH ************\n");
    print_histogram(print, histogram_QH);
  }
}

}  // namespace vorn::skerra
