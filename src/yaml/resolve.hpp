#pragma once
// Which plain YAML scalars read back as text. The writer quotes every other text, so that
// neither YAML 1.2 readers nor older YAML 1.1 ones turn it into a null, boolean, number or date.
#include <string_view>

namespace veltrane::yaml {

// Whether `plain`, written unquoted, reads back as a text: false for the empty text, null, the
// booleans (also the YAML 1.1 ones such as yes and off), integers in every base Go's strconv
// accepts, floats, infinities, NaN, dates and date-times, "<<" and "=", and for what YAML 1.1
// readers alone take for a number or a timestamp: base-60 numbers such as 1:20, underscores
// after the first digit (.5_), integers beyond 64 bits, date-times without a zone or with a short
// one after a blank (2001-12-14 21:59:43.10 -5), and dates and times out of range, which those
// readers then fail to build.
bool resolvesToText(std::string_view plain);

}  // namespace veltrane::yaml
