/*
 * Wraps a token in JSON text for storage and takes it out again; only "Data" is read back, so the
 * other members have no effect on the token returned.
 */
#include "keyring/record.hpp"

#include "core/error.hpp"
#include "text/base64.hpp"
#include "text/json_parse.hpp"
#include "text/json_writer.hpp"

namespace veltrane::keyring {

std::string encodeRecord(std::string_view key, std::string_view token) {
    std::string record = "{\"Key\":";
    text::appendJSONString(record, key);
    record += ",\"Data\":\"";
    // Base64 has no character that JSON must escape, so it goes between the quotes as it is: the
    // token abc is stored as "YWJj".
    text::appendBase64(record, token);
    record +=
        "\",\"Label\":\"\",\"Description\":\"\",\"KeychainNotTrustApplication\":false,"
        "\"KeychainNotSynchronizable\":false}";
    return record;
}

std::string decodeRecord(std::string_view record) {
    const nlohmann::json value = text::parseJSON(record);
    if (!value.is_object()) throw Error("stored record is not a JSON object");
    const auto data = value.find("Data");
    if (data == value.end() || data->is_null()) throw Error("stored record has no Data");
    if (!data->is_string()) throw Error("stored record's Data is not a base64 text");
    return text::decodeBase64(data->get_ref<const std::string&>());
}

}  // namespace veltrane::keyring
