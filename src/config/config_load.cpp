#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_map>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "config/config.hpp"
#include "config/config_lock.hpp"
#include "core/error.hpp"
#include "core/read_file.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "text/base64.hpp"
#include "text/quote.hpp"
#include "text/utf8.hpp"

namespace veltrane::config {
namespace {

// Far beyond any real configuration; keeps a wrong file (a disk image, /dev/zero behind a
// link) from being read into memory whole.
constexpr std::size_t kMaxFileSize = 8 << 20;

// The file's bytes, or nothing when it does not exist.
std::optional<std::string> readFile(const std::string& path) {
    // Non-blocking, so that a named pipe in the file's place reads as empty instead of waiting.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        throw pathError("open", path, errno);
    }
    return readAll(fd.get(), path, kMaxFileSize);
}

// yaml-cpp 0.7 decodes the escapes \N and \_ of a quoted text as the lone bytes 0x85 and 0xA0
// instead of the characters U+0085 and U+00A0; every other escape gives whole UTF-8 characters.
// In a file of valid UTF-8 only these escapes leave such a lone byte, so it is put back as its
// character.
std::string mendEscapes(std::string text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const text::DecodedRune d = text::decodeRune(std::string_view(text).substr(i));
        const auto byte = static_cast<unsigned char>(text[i]);
        if (d.width == 1 && d.rune == text::kRuneError && (byte == 0x85 || byte == 0xA0)) {
            text.insert(i, 1, '\xC2');
            i += 2;
            continue;
        }
        i += d.width;
    }
    return text;
}

// Collects the places where the file's shape does not fit, reported together.
class Decoder {
public:
    void decode(const YAML::Node& root, Config& config) {
        if (!root || root.IsNull()) return;  // empty, only comments, or a null document
        if (!root.IsMap()) return typeError(root, "config");
        checkUniqueKeys(root);
        for (const auto& entry : root) {
            std::optional<std::string> key = keyText(entry.first);
            if (!key) continue;
            if (*key == "current_profile") {
                decodeText(entry.second, config.CurrentProfile);
            } else if (*key == "profiles") {
                decodeProfiles(entry.second, config);
            }
        }
    }

    // Throws when anything did not fit.
    void finish() const {
        if (errors_.empty()) return;
        std::string message = "yaml: unmarshal errors:";
        for (const std::string& e : errors_) message.append("\n  ").append(e);
        throw Error(message);
    }

private:
    static int line(const YAML::Node& node) { return node.Mark().line + 1; }

    static std::string kindName(const YAML::Node& node) {
        if (node.IsMap()) return "!!map";
        if (node.IsSequence()) return "!!seq";
        const std::string& tag = node.Tag();
        const std::string_view core = "tag:yaml.org,2002:";
        if (tag.rfind(core, 0) == 0) return "!!" + tag.substr(core.size());
        return "!!str";
    }

    void typeError(const YAML::Node& node, std::string_view into) {
        std::string message = "line " + std::to_string(line(node)) + ": cannot unmarshal " + kindName(node);
        if (node.IsScalar()) {
            const std::string& value = node.Scalar();
            message += " `" + (value.size() > 10 ? value.substr(0, 7) + "..." : value) + "`";
        }
        message.append(" into ").append(into);
        errors_.push_back(std::move(message));
    }

    // Keys compare as they decode: a !!binary key is its bytes, however its base64 is spelled.
    void checkUniqueKeys(const YAML::Node& map) {
        std::unordered_map<std::string, int> seen;
        for (const auto& entry : map) {
            const YAML::Node& key = entry.first;
            if (!key.IsScalar()) continue;
            std::optional<std::string> decoded = decodedText(key);
            if (!decoded) continue;  // reported where the key is read
            const auto [where, fresh] = seen.emplace(std::move(*decoded), line(key));
            if (!fresh) {
                errors_.push_back("line " + std::to_string(line(key)) + ": mapping key " + text::quote(where->first) +
                                  " already defined at line " + std::to_string(where->second));
            }
        }
    }

    // A scalar's text, or nothing for a !!binary scalar that is not base64. Decoded here rather
    // than by yaml-cpp, whose decoder (0.7) reads far outside its table for a byte above 0x7F.
    static std::optional<std::string> decodedText(const YAML::Node& node) {
        if (node.Tag() == "tag:yaml.org,2002:binary") {
            try {
                return text::decodeBase64(node.Scalar());
            } catch (const Error&) {
                return std::nullopt;
            }
        }
        // Plain texts hold no escapes, and their bytes are kept as they are.
        if (node.Tag() == "?") return node.Scalar();
        return mendEscapes(node.Scalar());
    }

    std::optional<std::string> scalarText(const YAML::Node& node) {
        std::optional<std::string> decoded = decodedText(node);
        if (!decoded) {
            errors_.push_back("line " + std::to_string(line(node)) + ": !!binary value contains invalid base64 data");
        }
        return decoded;
    }

    std::optional<std::string> keyText(const YAML::Node& key) {
        if (key.IsScalar()) return scalarText(key);
        typeError(key, "string");
        return std::nullopt;
    }

    // Any scalar reads as its text; null leaves the field as it was.
    void decodeText(const YAML::Node& node, std::string& field) {
        if (node.IsNull()) return;
        if (!node.IsScalar()) return typeError(node, "string");
        if (std::optional<std::string> text = scalarText(node)) field = std::move(*text);
    }

    void decodeProfiles(const YAML::Node& node, Config& config) {
        if (node.IsNull()) {
            config.Profiles.clear();
            return;
        }
        if (!node.IsMap()) return typeError(node, "map of profiles");
        checkUniqueKeys(node);
        for (const auto& entry : node) {
            std::optional<std::string> name = keyText(entry.first);
            if (!name) continue;
            const YAML::Node& value = entry.second;
            if (value.IsNull()) {
                config.Profiles.try_emplace(*name);  // keeps a default profile of that name
                continue;
            }
            if (!value.IsMap()) {
                typeError(value, "profile");
                continue;
            }
            // A profile in the file replaces the default of the same name as a whole.
            Profile profile;
            checkUniqueKeys(value);
            for (const auto& field : value) {
                std::optional<std::string> key = keyText(field.first);
                if (key && *key == "base_url") decodeText(field.second, profile.BaseURL);
            }
            config.Profiles[*name] = std::move(profile);
        }
    }

    std::vector<std::string> errors_;
};

std::string parserMessage(const YAML::Exception& e) {
    if (e.mark.is_null()) return "yaml: " + e.msg;
    return "yaml: line " + std::to_string(e.mark.line + 1) + ": " + e.msg;
}

// The configuration in the file at path, or nothing when there is no file.
std::optional<Config> readConfig(const std::string& path) {
    std::optional<std::string> data;
    try {
        data = readFile(path);
    } catch (const Error& e) {
        throw Error::wrap("read config file", e);
    }
    if (!data) return std::nullopt;

    Config config = defaultConfig();
    try {
        Decoder decoder;
        decoder.decode(YAML::Load(*data), config);
        decoder.finish();
    } catch (const YAML::Exception& e) {
        throw Error::wrap("unmarshal config", Error(parserMessage(e)));
    } catch (const Error& e) {
        throw Error::wrap("unmarshal config", e);
    }
    if (config.CurrentProfile.empty()) config.CurrentProfile = "dev";
    return config;
}

}  // namespace

Config loadLocked(const std::string& path) {
    if (std::optional<Config> config = readConfig(path)) return std::move(*config);
    Config config = defaultConfig();
    saveLocked(path, config);
    return config;
}

Config Load(const std::string& path) {
    if (std::optional<Config> config = readConfig(path)) return std::move(*config);
    // Looked at again under the lock: another command may have written the file meanwhile.
    const FileLock lock = lockConfig(path);
    return loadLocked(path);
}

}  // namespace veltrane::config
