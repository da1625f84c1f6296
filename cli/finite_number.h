#pragma once
// A check for every option that reads a number with a fraction: "nan", "inf"
// and numbers too large for a double are usage errors, as a text that is no
// number is. A NaN would pass every range check (it compares false) and then
// reach a conversion to an integer, which it has no value for. The MIT and
// joint numbers are floats: a number beyond a float's range (1e39) would be
// read as an infinity, so it counts as not finite too.

#include <CLI/CLI.hpp>
#include <cmath>
#include <limits>
#include <string>

namespace vornix::cli {

inline const CLI::Validator kFiniteNumber(
    [](std::string& text) {
      double value = 0;
      if (CLI::detail::lexical_cast(text, value) &&
          !(std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()))
        return "not a finite number: " + text;
      return std::string();
    },
    "FINITE");

}  // namespace vornix::cli
