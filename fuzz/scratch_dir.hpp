#pragma once
// A directory of the fuzz run's own under $TMPDIR (or /tmp), named by its absolute path and
// removed when the process ends normally. Everything a target writes goes there.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace veltrane::fuzz {

class ScratchDir {
public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/veltrane-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = std::filesystem::absolute(pattern).string();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

    // Empties the directory but keeps it, so that it can stay the working directory.
    void clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
    }

private:
    std::string path_;
};

}  // namespace veltrane::fuzz
