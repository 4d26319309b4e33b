// Whole-process time of "veltrane sites list" and "veltrane api request --path /sites/" against
// the local dev service next to curl fetching the same URL with the same headers, and the wall time and peak memory of uploading a
// 1 GiB file with "veltrane media upload", "veltrane api request --file" and "curl -F". The token lives in gnome-keyring's Secret Service
// on a private bus, the fastest of the real stores. Prints a Markdown table.
// Usage: request_bench [runs] [requests-only]; the second word leaves out the uploads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "devserver.hpp"
#include "peers.hpp"

using namespace veltrane::testing;
using Clock = std::chrono::steady_clock;

namespace {

double medianMillis(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Wall time and peak resident memory of one run, as GNU time reports them, and what it printed.
struct Measured {
    double seconds;
    double peakMiB;
    std::string out;
};

Measured measure(const PeerSession& session, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> timed = {"-f", "%e %M", program};
    timed.insert(timed.end(), args.begin(), args.end());
    ProcessResult r = session.run("/usr/bin/time", timed);
    if (r.exitCode != 0) throw std::runtime_error(program + " failed: " + r.err);
    const std::size_t lastLine = r.err.find_last_of('\n', r.err.size() - 2);
    std::istringstream figures(r.err.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
    Measured m{0, 0, r.out};
    figures >> m.seconds >> m.peakMiB;
    m.peakMiB /= 1024.0;
    return m;
}

// The id in an upload's JSON answer.
std::string uploadedId(const std::string& answer) {
    std::smatch match;
    if (!std::regex_search(answer, match, std::regex(R"re("id":\s*"?([^",}\s]+))re"))) {
        throw std::runtime_error("no id in " + answer);
    }
    return match[1];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const bool requestsOnly = argc > 2 && std::string(argv[2]) == "requests-only";
    const std::string veltrane = VELTRANE_BINARY_FOR_BENCH;
    PeerSession session;
    session.startBus();
    session.startSecretService(true);
    DevServer server({"--max-body-mb", "1100"});
    const std::map<std::string, std::string> env;

    auto must = [&](const std::string& program, const std::vector<std::string>& args) {
        ProcessResult r = session.run(program, args, env);
        if (r.exitCode != 0) throw std::runtime_error(program + " " + args[0] + " failed: " + r.err);
        return r.out;
    };
    must(veltrane, {"config", "set", "--base-url", server.baseUrl()});
    must(veltrane, {"auth", "login", "--username", "demo", "--password", "demo"});
    const std::string login = must("/usr/bin/curl", {"-s", "-d", "grant_type=password&username=demo&password=demo",
                                                     server.baseUrl() + "/auth/login"});
    const std::size_t at = login.find("\"access_token\":\"");
    const std::string token = login.substr(at + 16, login.find('"', at + 16) - at - 16);

    // Where the time of a request goes: start-up alone, then configuration and token, then all.
    struct Timed {
        std::string label;
        std::string program;
        std::vector<std::string> args;
        std::vector<double> samples;
    };
    std::vector<Timed> timed = {
        {"`veltrane version` (start-up)", veltrane, {"version"}, {}},
        {"`veltrane doctor` (configuration and token)", veltrane, {"doctor"}, {}},
        {"`veltrane sites list`", veltrane, {"sites", "list"}, {}},
        {"`veltrane api request --path /sites/`", veltrane, {"api", "request", "--path", "/sites/"}, {}},
        {"`curl` with the same headers",
         "/usr/bin/curl",
         {"-s", "-H", "Accept: application/json", "-H", "Authorization: Bearer " + token, server.baseUrl() + "/sites/"},
         {}},
    };
    for (int i = 0; i < runs + 10; ++i) {
        for (Timed& t : timed) {
            const auto start = Clock::now();
            must(t.program, t.args);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i >= 10) t.samples.push_back(ms);  // the first runs warm the caches
        }
    }

    const double curlMedian = medianMillis(timed.back().samples);
    std::printf("| run | median of %d | vs curl |\n|---|---|---|\n", runs);
    for (const Timed& t : timed) {
        const double median = medianMillis(t.samples);
        std::printf("| %s | %.2f ms | %.2fx |\n", t.label.c_str(), median, median / curlMedian);
    }
    if (requestsOnly) return 0;

    // A 1 GiB upload three ways, each three times; the service forgets each file again at once.
    const std::string big = session.home() + "/big.bin";
    {
        FILE* f = std::fopen(big.c_str(), "wb");
        std::vector<char> block(1 << 20, 'x');
        for (int i = 0; i < 1024; ++i) std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
    const std::string media = server.baseUrl() + "/blog/media/";
    struct Upload {
        std::string label;
        std::string program;
        std::vector<std::string> args;
        std::vector<double> seconds{};
        double peakMiB = 0;
    };
    std::vector<Upload> uploads = {
        {"`veltrane media upload`", veltrane, {"--output", "json", "--site", "blog", "media", "upload", "--path", big}},
        {"`veltrane api request --file`",
         veltrane,
         {"--output", "json", "api", "request", "--method", "POST", "--path", "/blog/media/", "--file", "file=" + big,
          "--field", "name=big.bin"}},
        {"`curl -F`",
         "/usr/bin/curl",
         {"-s", "-H", "Authorization: Bearer " + token, "-F", "file=@" + big, "-F", "name=big.bin", media}},
    };
    for (int round = 0; round < 3; ++round) {
        for (Upload& u : uploads) {
            const Measured m = measure(session, u.program, u.args);
            u.seconds.push_back(m.seconds * 1000);
            u.peakMiB = std::max(u.peakMiB, m.peakMiB);
            must("/usr/bin/curl",
                 {"-s", "-X", "DELETE", "-H", "Authorization: Bearer " + token, media + uploadedId(m.out)});
        }
    }

    const double curlUpload = medianMillis(uploads.back().seconds);
    std::printf("\n| upload of a 1 GiB file | median of 3 | vs curl | peak memory |\n|---|---|---|---|\n");
    for (const Upload& u : uploads) {
        const double median = medianMillis(u.seconds);
        std::printf("| %s | %.2f s | %.2fx | %.1f MiB |\n", u.label.c_str(), median / 1000, median / curlUpload,
                    u.peakMiB);
    }
    return 0;
}
