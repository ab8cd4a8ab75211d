// A host that lives under another locale.
#pragma once

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

namespace vorn::skerra {

/// While it lives, C and C++ alike write 1234.5 as 1.234,5.
class foreign_locale {
 public:
  foreign_locale() {
    std::locale::global(std::locale(std::locale::classic(), new punctuation));
    setenv("LOCPATH", SKERRA_TEST_LOCALES, 1);
    reaches_c_ = std::setlocale(LC_ALL, "de_DE") != nullptr;
    unsetenv("LOCPATH");
  }
  foreign_locale(const foreign_locale&) = delete;
  foreign_locale& operator=(const foreign_locale&) = delete;
  ~foreign_locale() { std::locale::global(std::locale::classic()); }

  /// False where the build could not compile a locale for the C library.
  bool reaches_c() const { return reaches_c_; }

 private:
  struct punctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };

  bool reaches_c_ = false;
};

}  // namespace vorn::skerra
