/*
 * Packs a token into a fixed JSON object and takes it out again. Decoding looks at Data alone, so
 * the key and the other members do not affect the result.
 */
#include "keyring/record.hpp"

#include "core/error.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "text/base64.hpp"

namespace veltrane::keyring {

std::string encodeRecord(std::string_view key, std::string_view token) {
    std::string record = "{\"Key\":";
    json::appendString(record, key);
    // The base64 alphabet holds nothing that JSON must escape, so the token goes between the
    // quotes directly, unlike the key.
    record += ",\"Data\":\"";
    text::appendBase64(record, token);
    record +=
        "\",\"Label\":\"\",\"Description\":\"\",\"KeychainNotTrustApplication\":false,"
        "\"KeychainNotSynchronizable\":false}";
    return record;
}

std::string decodeRecord(std::string_view record) {
    const json::Document value = json::read(std::string(record));
    if (!value.root().isObject()) throw Error("stored record is not a JSON object");
    const std::optional<json::Value> data = value.root().find("Data");
    if (!data || data->kind() == json::Kind::Null) throw Error("stored record has no Data");
    if (!data->isString()) throw Error("stored record's Data is not a base64 text");
    return text::decodeBase64(data->string());
}

}  // namespace veltrane::keyring
