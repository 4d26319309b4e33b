#pragma once
// Which plain YAML scalars read back as text. The writer quotes every other text, so that
// neither YAML 1.2 readers nor older YAML 1.1 ones turn it into a null, boolean, number or date.
#include <string_view>

namespace veltrane::yaml {

// Whether `plain`, written unquoted, reads back as a text: false for the empty text, null, the
// booleans (also the YAML 1.1 ones such as yes and off), integers in every base Go's strconv
// accepts, floats, infinities, NaN, dates and date-times, base-60 numbers such as 1:20 and "<<".
bool resolvesToText(std::string_view plain);

}  // namespace veltrane::yaml
