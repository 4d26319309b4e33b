#include "client/origin.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "client/parsed_url.hpp"
#include "text/ascii.hpp"

namespace veltrane::client {

std::optional<Origin> originOf(const std::string& url) {
    ParsedURL parsed;
    constexpr unsigned int kFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS;
    if (parsed.set(url, kFlags) != CURLUE_OK) return std::nullopt;
    Origin origin{text::lowerASCII(parsed.part(CURLUPART_SCHEME)), text::lowerASCII(parsed.part(CURLUPART_HOST)),
                  parsed.part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    if (origin.host.empty()) return std::nullopt;
    return origin;
}

std::string asciiHost(const std::string& host) {
    if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return host;
    // As lookups take a name: normalised, mapped (upper case to lower, say) and encoded label by
    // label; libcurl's own conversion goes through the locale, and fails in the C one.
    const IdnLibrary& idn = idnLibrary();
    std::uint8_t* ascii = nullptr;
    if (idn.lookup_u8(reinterpret_cast<const std::uint8_t*>(host.c_str()), &ascii,
                      IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK) {
        return host;
    }
    const std::unique_ptr<std::uint8_t, decltype(idn.free)> owned(ascii, idn.free);
    return reinterpret_cast<const char*>(ascii);
}

}  // namespace veltrane::client
