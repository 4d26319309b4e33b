// Memory that runs out: a run prints its answer whole, or fails with nothing on standard output
// and says that memory ran out; none aborts.
#include <future>
#include <regex>

#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using OutOfMemory = ServiceCommands;

const char* const kViews[] = {"table", "json", "yaml"};

#if defined(FAILING_ALLOCATOR)
// Every path of the views that may take memory: a table row that is not an object, keys out of
// natural order, a key long enough to be written out before it is placed, a literal block, texts
// that are not ASCII.
std::string aSmallListOfEverything() {
    const std::string longKey(300, 'k');
    return R"([{"id":1,"title":"a\nb\n","k10":1,"k9":2,")" + longKey +
           R"(":"v"},"caf\u00e9",{"nested":{"b":null,"a":[1.5,true,"\u00ff\n\n"]}}])";
}

// Runs args once for each of the program's allocations, that one made to fail, as many runs at a
// time as there are cores: a run that fails early takes a few milliseconds.
std::vector<ProcessResult> runsFailingEachAllocation(const PeerSession& session, std::map<std::string, std::string> env,
                                                     const std::vector<std::string>& args, long allocations) {
    env["LD_PRELOAD"] = FAILING_ALLOCATOR;
    std::vector<ProcessResult> results(static_cast<std::size_t>(allocations));
    const long parallel = std::max(2U, std::thread::hardware_concurrency());
    std::vector<std::future<void>> running;
    for (long first = 1; first <= allocations; first += parallel) {
        for (long n = first; n < first + parallel && n <= allocations; ++n) {
            running.push_back(std::async(std::launch::async, [&, n] {
                std::map<std::string, std::string> failing = env;
                failing["VELTRANE_FAIL_ALLOCATION"] = std::to_string(n);
                results[static_cast<std::size_t>(n - 1)] = session.run(veltraneBinary(), args, failing);
            }));
        }
        for (std::future<void>& run : running) run.get();
        running.clear();
    }
    return results;
}
#endif

TEST_F(OutOfMemory, EachAllocationFailingInTurnEndsWholeOrWithNothing) {
#if !defined(FAILING_ALLOCATOR)
    GTEST_SKIP() << "the checked build's allocator is the sanitizers' own, which none may stand in for";
#else
    server.fallback(ScriptedAnswer{200, aSmallListOfEverything()});
    const TempDir dir;
    const std::regex oneLine(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d out of memory\n)");
    for (const char* view : kViews) {
        const std::vector<std::string> args = {"sites", "list", "--output", view};
        std::map<std::string, std::string> counting = env;
        counting["LD_PRELOAD"] = FAILING_ALLOCATOR;
        counting["VELTRANE_COUNT_ALLOCATIONS"] = dir.path() + "/count";
        const ProcessResult whole = session.run(veltraneBinary(), args, counting);
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        const long allocations = std::stol(readFile(dir.path() + "/count"));

        const std::vector<ProcessResult> runs = runsFailingEachAllocation(session, env, args, allocations);
        // The first is made before main, by a static object.
        EXPECT_TRUE(std::regex_match(runs[0].err, oneLine)) << runs[0].err;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const ProcessResult& r = runs[i];
            const std::string failing = std::string(view) + ", allocation " + std::to_string(i + 1);
            ASSERT_EQ(r.signal, 0) << failing << ": " << r.err;
            if (r.exitCode == 0) {
                EXPECT_EQ(r.out, whole.out) << failing;
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << failing;
            EXPECT_EQ(r.out, "") << failing;
            // One line, or while an input is read, the failure as others are reported.
            const bool whileReading =
                r.err.starts_with("Error: ") && r.err.find(": out of memory reading the ") != std::string::npos;
            EXPECT_TRUE(std::regex_match(r.err, oneLine) || whileReading) << failing << ": " << r.err;
        }
    }
#endif
}

// 100,000 short texts and one of 32 MiB with an é: each view writes the long text as it is, so the
// answer prints whole under a limit that holds the answer and its tape but no copy of that text.
// An answer larger than the limit fails while it is read, before anything is printed.
TEST_F(OutOfMemory, UnderAMemoryLimitAnAnswerPrintsWholeOrNothing) {
#if VELTRANE_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    constexpr long kLimitKiB = 96L * 1024;  // the program's libraries alone map about 30 MiB
    std::string fits = "[";
    for (int i = 0; i < 100000; ++i) fits += "\"t\",";
    fits += "\"" + std::string(std::size_t{16} << 20, 'a') + "\u00e9" + std::string(std::size_t{16} << 20, 'a') + "\"]";
    server.fallback(ScriptedAnswer{200, fits});
    for (const char* view : kViews) {
        const std::vector<std::string> args = {"sites", "list", "--output", view};
        const std::size_t printed = run(args).out.size();
        const ProcessResult r = runLimited(kLimitKiB, args);
        EXPECT_EQ(r.err, "status 0\n") << view;
        EXPECT_EQ(r.out, std::to_string(printed) + "\n") << view;
    }

    server.fallback(ScriptedAnswer{200, "\"" + std::string(std::size_t{128} << 20, 'a') + "\""});
    const ProcessResult r = runLimited(kLimitKiB, {"sites", "list"});
    EXPECT_EQ(r.err.rfind("Error: read response body: out of memory reading the answer\n", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with(" read response body: out of memory reading the answer\nstatus 1\n")) << r.err;
    EXPECT_EQ(r.out, "0\n");
}

}  // namespace
}  // namespace veltrane::testing
