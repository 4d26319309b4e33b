#pragma once
// Query strings and form bodies: name=value pairs joined by "&", names in ascending byte order,
// both parts percent-encoded with "+" for a blank.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::client {

// Parameter names to their values; several values of one name make several pairs, in order.
using Query = std::map<std::string, std::vector<std::string>>;

// "%XX" with upper-case hex digits.
void appendPercentEncoded(std::string& out, unsigned char byte);

// Everything but letters, digits and - _ . ~ as %XX (upper-case hex); a blank as "+".
std::string queryEscape(std::string_view s);

std::string encodeQuery(const Query& query);

// The pairs of a query string, unescaped ("+" as a blank). Pairs holding ";" or a malformed
// escape are left out.
Query parseQuery(std::string_view raw);

}  // namespace veltrane::client
