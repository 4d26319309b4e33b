#pragma once
// The stored form of a token, the same in every store kind: a compact JSON object
// {"Key":...,"Data":<base64 of the token>,"Label":"","Description":"",
//  "KeychainNotTrustApplication":false,"KeychainNotSynchronizable":false}.
#include <string>
#include <string_view>

namespace veltrane::keyring {

std::string encodeRecord(std::string_view key, std::string_view token);

// The token in a stored record. Throws Error when the record is not a JSON object, has no
// "Data", or "Data" is not valid base64.
std::string decodeRecord(std::string_view record);

}  // namespace veltrane::keyring
