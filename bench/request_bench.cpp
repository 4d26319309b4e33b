// Whole-process time of "veltrane sites list" against the local dev service next to curl
// fetching the same URL with the same headers, and the peak memory of uploading a 100 MB file
// with "veltrane media upload" and with curl. The token lives in gnome-keyring's Secret Service
// on a private bus, the fastest of the real stores. Prints a Markdown table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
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

// Peak resident memory of a run in MB, as GNU time reports it.
double peakMB(const PeerSession& session, const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env) {
    std::vector<std::string> timed = {"-f", "%M", program};
    timed.insert(timed.end(), args.begin(), args.end());
    ProcessResult r = session.run("/usr/bin/time", timed, env);
    if (r.exitCode != 0) throw std::runtime_error(program + " failed: " + r.err);
    const std::size_t lastLine = r.err.find_last_of('\n', r.err.size() - 2);
    return std::stod(r.err.substr(lastLine == std::string::npos ? 0 : lastLine + 1)) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string veltrane = VELTRANE_BINARY_FOR_BENCH;
    PeerSession session;
    session.startBus();
    session.startSecretService(true);
    DevServer server;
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
        {"`curl` with the same headers", "/usr/bin/curl",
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

    const std::string big = session.home() + "/big.bin";
    {
        FILE* f = std::fopen(big.c_str(), "wb");
        std::vector<char> block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
    const double uploadOurs = peakMB(session, veltrane, {"--site", "blog", "media", "upload", "--path", big}, env);
    const double uploadCurl = peakMB(session, "/usr/bin/curl",
                                     {"-s", "-o", "/dev/null", "-H", "Authorization: Bearer " + token, "-F",
                                      "file=@" + big, "-F", "name=big.bin", server.baseUrl() + "/blog/media/"},
                                     env);

    const double curlMedian = medianMillis(timed.back().samples);
    std::printf("| run | median of %d | vs curl |\n|---|---|---|\n", runs);
    for (const Timed& t : timed) {
        const double median = medianMillis(t.samples);
        std::printf("| %s | %.2f ms | %.2fx |\n", t.label.c_str(), median, median / curlMedian);
    }
    std::printf("\n| upload of a 100 MB file | peak memory |\n|---|---|\n");
    std::printf("| `veltrane media upload` | %.1f MB |\n| `curl -F` | %.1f MB |\n", uploadOurs, uploadCurl);
    return 0;
}
