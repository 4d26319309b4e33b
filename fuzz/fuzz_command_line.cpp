// The whole command tree run on arbitrary command lines (the input's NUL-separated words), help
// and the completion request command included. The run stays inside this process and a scratch
// directory: the configuration file is there, the token store cannot be opened and every request
// fails before it leaves.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"
#include "core/unique_fd.hpp"
#include "discard_stream.hpp"
#include "scratch_dir.hpp"
#include "words.hpp"

namespace {

const veltrane::fuzz::ScratchDir* scratch = nullptr;

class OfflineTransport final : public veltrane::client::Transport {
public:
    veltrane::client::HttpResponse send(const veltrane::client::HttpRequest&, std::chrono::milliseconds) override {
        throw veltrane::client::HttpFailure{veltrane::client::HttpFailure::Stage::NoAnswer, "offline while fuzzing"};
    }
};

// Whether a path could start at word[i]: the word's start, or after what ends a flag name or a
// key ("=") or what trimming removes (white space, and any non-ASCII byte to be safe).
bool pathMayStartAfter(const std::string& word, std::size_t i) {
    if (i == 0) return true;
    const auto before = static_cast<unsigned char>(word[i - 1]);
    return before == '=' || before <= 0x20 || before >= 0x7F;
}

// Whether word could name a file outside the working directory (the scratch directory): an
// absolute path, one that climbs with "..", or a short flag's attached value with a "/". Such
// command lines are skipped, so that no run reads a device or writes elsewhere on the machine.
bool mayLeaveScratch(const std::string& word) {
    if (word.find("..") != std::string::npos) return true;
    for (std::size_t i = word.find('/'); i != std::string::npos; i = word.find('/', i + 1)) {
        if (word[0] == '-' || pathMayStartAfter(word, i)) return true;
    }
    return false;
}

// The scratch directory as the working directory for one run, where relative paths (docs
// generate's default directory among them) then land; libFuzzer's own relative paths (the inputs
// to replay, the corpus) are used outside the run. What it writes while a run fails goes to its
// -artifact_prefix, which should be absolute (scripts/fuzz.sh gives one).
class InScratch {
public:
    InScratch() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!previous_ || chdir(scratch->path().c_str()) != 0) std::abort();
    }
    ~InScratch() {
        if (fchdir(previous_.get()) != 0) std::abort();
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    veltrane::UniqueFd previous_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const veltrane::fuzz::ScratchDir dir;
    scratch = &dir;
    unsetenv("BASH_COMP_DEBUG_FILE");  // the completion request command would append to it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const veltrane::cli::Args args = veltrane::fuzz::splitWords(data, size);
    for (const std::string& word : args) {
        if (mayLeaveScratch(word)) return -1;  // not added to the corpus
    }
    scratch->clear();  // every run starts without a configuration file, like the first one
    const InScratch inScratch;

    veltrane::fuzz::DiscardStream out;
    veltrane::fuzz::DiscardStream err;
    veltrane::app::Env env{
        veltrane::console::Streams(out, err), veltrane::app::GlobalOptions{},
        [] { return scratch->path() + "/config/config.yaml"; },
        [](const std::string&, const std::function<void()>&) -> std::unique_ptr<veltrane::keyring::Store> {
            throw veltrane::Error("no token store while fuzzing");
        },
        [] { return std::make_unique<OfflineTransport>(); }};
    try {
        veltrane::cmd::Execute(args, env);
    } catch (const veltrane::Error&) {
        // A refused command line ends the run with a message, as main reports it.
    }
    return 0;
}
