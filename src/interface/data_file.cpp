// The text file that reproduces a job: a header, the report, and one section for each array.
//
//   connectB          a matrix: columns x rows, then one column per line
//   2 x 2[
//        0 1
//        1 2 ]
//
//   colors            a vector: its size, then 20 values per line
//   3[1 1 2 ]
//
// A reader skips every line that is not the name of a section, so a file written by hand needs the sections alone.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <limits>
#include <locale>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "interface/report.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {
namespace {

void for_each_section(auto& data, auto visit) {
  visit("pos", data.pos);
  visit("connectB", data.connectB);
  visit("isolated_nodes", data.isolated_nodes);
  visit("repulsive_points", data.repulsive_points);
  visit("background_mesh", data.background_mesh);
  visit("metrics", data.metrics);
  visit("connectM", data.connectM);
  visit("colors", data.colors);
}

// Writing

void write_header(std::ostream& out) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out << "VORN(TM) Skerra\n"
      << "VERSION : " << version() << "\n"
      << "BUILD   : Feb  8 2016\n"
      << "RUN     : " << std::put_time(&local, "%a %b %e %H:%M:%S %Y") << "\n\n";
}

template <class T>
void write_array(std::ostream& out, const dense2D<T>& matrix) {
  out << matrix.cols() << " x " << matrix.rows() << "[ ";
  for (std::size_t j = 0; !matrix.empty() && j < matrix.cols() && out; ++j) {
    out << "\n     ";
    for (const T entry : matrix.col(j)) out << entry << ' ';
  }
  out << "]\n";
}

void write_array(std::ostream& out, const dense1D<unsigned>& vector) {
  constexpr std::size_t values_per_line = 20;
  out << vector.size() << '[';
  for (std::size_t i = 0; i < vector.size() && out; ++i) out << vector[i] << ((i + 1) % values_per_line ? " " : " \n");
  out << "]\n";
}

// Reading. Memory follows the values that are really there, never a count that the file announces. A reader changes
// its array only on success, and gives it fresh storage: the old may be shared with the host.

constexpr int unreadable = -1;
constexpr int no_coordinates = -2;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

/// The next character that is not white space, left in the stream. The stream fails if there is none.
int peek_token(std::istream& in) { return (in >> std::ws).peek(); }

/// Takes `expected` if it comes next.
bool accept(std::istream& in, char expected) { return peek_token(in) == expected && in.ignore(); }

/// A count, after any one character that sets it off.
std::size_t read_count(std::istream& in) {
  if (!is_digit(peek_token(in))) in.ignore();
  std::size_t count = 0;
  in >> count;
  return count;
}

/// A -1 reads as `UINT_MAX`, which is how other programs tend to write "none".
bool read_value(std::istream& in, unsigned& value) { return static_cast<bool>(in >> value); }

/// Streams write "inf" and "nan" but do not read them.
bool read_value(std::istream& in, double& value) {
  const bool negative = accept(in, '-');
  const int first = in.peek();
  if (first == 'i' || first == 'n') {
    char word[4]{};
    in.read(word, 3);
    if (word == std::string_view("inf"))
      value = std::numeric_limits<double>::infinity();
    else if (word == std::string_view("nan"))
      value = std::numeric_limits<double>::quiet_NaN();
    else
      return false;
  } else if ((negative && !is_digit(first) && first != '.') || !(in >> value)) {
    return false;
  }
  if (negative) value = -value;
  return true;
}

/// 0, or `unreadable`. The brackets may be left out.
template <class T>
int read_array(std::istream& in, dense2D<T>& matrix) {
  const std::size_t cols = read_count(in);
  const std::size_t rows = read_count(in);
  if (!in || (rows != 0 && cols > SIZE_MAX / rows)) return unreadable;

  accept(in, '[');
  std::vector<T> entries;
  for (T entry{}; entries.size() < rows * cols; entries.push_back(entry))
    if (!read_value(in, entry)) return unreadable;
  accept(in, ']');
  if (!in) return unreadable;

  matrix = dense2D<T>(rows, cols);
  std::copy(entries.begin(), entries.end(), matrix.data());
  return 0;
}

/// The number of values, or `unreadable`. The count may be left out, and has no say if it is there.
int read_array(std::istream& in, dense1D<unsigned>& vector) {
  if (is_digit(peek_token(in))) read_count(in);
  if (!accept(in, '[')) return unreadable;

  dense1D<unsigned> values;
  for (unsigned value = 0; !accept(in, ']'); values.push_back(value))
    if (!read_value(in, value)) return unreadable;

  vector = values;
  return static_cast<int>(std::min<std::size_t>(values.size(), INT_MAX));
}

/// A section that fails leaves its array empty.
int read_section(std::istream& in, auto& array) {
  array.clear();
  try {
    return read_array(in, array);
  } catch (const std::bad_alloc&) {
    return error_memory;
  }
}

}  // namespace

bool mesher::data_type::save(const char* file, unsigned precision) const {
  if (!file) return false;
  std::ofstream out;
  out.imbue(std::locale::classic());
  out.open(file, std::ios::binary);
  if (!out) return false;

  write_header(out);
  write_info_lines(*this, out);
  out << "\nDATA\n";

  // No double has more digits than this, and a stream would spell out the zeros beyond them on the stack.
  constexpr unsigned most_digits = 767;
  out << std::scientific << std::setprecision(static_cast<int>(std::min(precision, most_digits)));
  for_each_section(*this, [&](std::string_view name, const auto& array) {
    out << '\n' << name << '\n';
    write_array(out, array);
  });
  out.close();
  return !out.fail();
}

int mesher::data_type::load(const char* file) {
  std::ifstream in;
  in.imbue(std::locale::classic());
  if (file) in.open(file, std::ios::binary);
  clear();
  if (!in.is_open()) return unreadable;

  int result = 0;
  bool has_coordinates = false;
  for (std::string line; result >= 0 && std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    for_each_section(*this, [&](std::string_view name, auto& array) {
      if (line != name) return;
      result = read_section(in, array);
      if (name == "pos") has_coordinates = result >= 0;
    });
  }
  if (!has_coordinates) return no_coordinates;
  // A read error between two sections is not the end of the file.
  return result >= 0 && in.bad() ? unreadable : result;
}

}  // namespace vorn::skerra
