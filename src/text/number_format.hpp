#pragma once
// Double values written in the shortest form that reads back to the same double.
#include <string>

#include "text/text_sink.hpp"

namespace veltrane::text {

// Go's %v (and YAML) form: exponent notation when the decimal exponent is below -4 or at
// least 6, with a sign and at least two exponent digits: 999999, 1e+06, 1.234567e+06, 0.0001,
// 1e-05; infinities and NaN as +Inf, -Inf and NaN.
std::string formatFloat(double value);

// JSON form: plain decimal notation unless the magnitude is below 1e-6 or at least 1e21, then
// exponent notation without padding of negative exponents: 42, 0.5, 1e+21, 1e-7.
std::string formatJSONNumber(double value);

// The same forms written to a sink; whole numbers of ordinary size take a short way.
void writeFloat(TextSink& out, double value);
void writeJSONNumber(TextSink& out, double value);

}  // namespace veltrane::text
