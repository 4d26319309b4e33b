// Rendering a large answer, a list of 10,000 posts, in each output format, and decoding it.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <streambuf>

#include "document_of.hpp"
#include "json/document.hpp"
#include "json/write.hpp"
#include "output/print.hpp"

namespace {

// The list as the service sends it.
std::string posts(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= count; ++i) {
        list.push_back({
            {"id", static_cast<double>(i)},
            {"title", "Post number " + std::to_string(i) + ": notes & <thoughts>"},
            {"slug", "post-" + std::to_string(i)},
            {"status", i % 3 == 0 ? "draft" : "published"},
            {"created_at", "2026-12-15T10:00:00Z"},
            {"views", static_cast<double>(i * 1234)},
            {"rating", i / 7.0},
            {"tags", {"news", "cms"}},
            {"author", {{"id", 42.0}, {"name", "Ada"}}},
            {"body", "First line.\nSecond line with \"quotes\".\n"},
        });
    }
    return veltrane::json::toText(veltrane::testing::documentOf(list).root());
}

// Counts what is written and keeps none of it, as a terminal or pipe would take it away.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
    int overflow(int c) override {
        ++count;
        return c;
    }
};

void render(benchmark::State& state, const char* format) {
    std::string text = posts(static_cast<int>(state.range(0)));
    const veltrane::json::Document list = *veltrane::json::Document::decode(text);
    const veltrane::output::Format view = veltrane::output::parseFormat(format);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        veltrane::output::Print(veltrane::console::Streams(out, out), list, view);
        bytes = buffer.count;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Each round decodes a fresh copy, since decoding takes the answer's bytes over.
void decode(benchmark::State& state) {
    const std::string text = posts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::string answer = text;
        state.ResumeTiming();
        benchmark::DoNotOptimize(veltrane::json::Document::decode(answer));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK_CAPTURE(render, table, "table")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, json, "json")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, yaml, "yaml")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(decode)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
