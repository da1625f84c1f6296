#pragma once
// A check for every option that reads a number with a fraction: "nan", "inf"
// and numbers too large for a double are usage errors, as a text that is no
// number is. A NaN would pass every range check (it compares false) and then
// reach a conversion to an integer, which it has no value for.

#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

namespace vornix::cli {

inline const CLI::Validator kFiniteNumber(
    [](std::string& text) {
      double value = 0;
      if (CLI::detail::lexical_cast(text, value) && !std::isfinite(value)) return "not a finite number: " + text;
      return std::string();
    },
    "FINITE");

}  // namespace vornix::cli
