// Speed of every task's answer from the bytes received to the result (decoding and parsing),
// and its ratio to the least any parser must do: one std::string_view::find scan over the same
// bytes for the row end "</tr>" (JSON: "}"). parse_ratio is the parse of the decoded text alone
// against the same scan over that text.
//
// Pages come from the simulator's saved answers (tests/fixtures/sim) when they are there, else
// from the hand-written fixtures (tests/fixtures/collect); their rows are repeated to the sizes
// the back office serves: 1000 rows for tasks 10, 20, 30, 15 records for task 23, 200 elements
// for the JSON tasks, task 22 as it is.

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/base/text_codec.h"
#include "core/base/text_ops.h"
#include "core/collect/answer_parser.h"
#include "core/collect/markup_scan.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

// The decoded page of a task: the simulator's answer when saved, else the fixture.
std::string loadPage(int index, bool html) {
    const fs::path root = VANTRELL_FIXTURES;
    const std::string name = "task" + std::to_string(index) + (html ? ".html" : ".json");
    const fs::path sim = root / "sim" / name;
    if (fs::exists(sim)) return html ? gb18030ToUtf8(readFile(sim)) : readFile(sim);
    return readFile(root / "collect" / name);
}

std::string_view kind(int index) {
    const fs::path sim = fs::path(VANTRELL_FIXTURES) / "sim";
    return fs::exists(sim / ("task" + std::to_string(index) + ".html")) ||
                   fs::exists(sim / ("task" + std::to_string(index) + ".json"))
               ? "sim"
               : "fixture";
}

// Repeats the pieces of `part` cut at `sep` (the remainder excluded) until there are `count`.
std::string repeatPieces(std::string_view part, std::string_view sep, std::size_t count,
                         bool sepAfter) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (auto p = part.find(sep); p != std::string_view::npos; p = part.find(sep, from)) {
        pieces.push_back(part.substr(from, p - from));
        from = p + sep.size();
    }
    if (!sepAfter) {  // pieces start with the separator: the one after the last is a record too
        pieces.push_back(part.substr(from));
        pieces.erase(pieces.begin());
        from = part.size();
    }
    if (pieces.empty()) throw std::runtime_error("page without rows");
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (!sepAfter) out += sep;
        out += pieces[i % pieces.size()];
        if (sepAfter) out += sep;
    }
    out += part.substr(from);
    return out;
}

// The table body's rows repeated to `count`.
std::string scaleTable(const std::string& page, std::size_t count) {
    constexpr std::string_view open = "<tbody id=\"ec_table_body\" >";
    const auto b = page.find(open) + open.size();
    const auto e = page.find("</tbody>", b);
    return page.substr(0, b) +
           repeatPieces(std::string_view(page).substr(b, e - b), "</tr>", count, true) +
           page.substr(e);
}

// Task 23's records repeated to `count`.
std::string scaleRecords(const std::string& page, std::size_t count) {
    constexpr std::string_view tr = "<tr  align=center onclick=\"selectTr();\">";
    const auto b = page.find(tr);
    const auto e = page.find("<tr height=\"100%\">", b);
    return page.substr(0, b) +
           repeatPieces(std::string_view(page).substr(b, e - b), tr, count, false) + page.substr(e);
}

// The "data" elements repeated to `count`.
std::string scaleJson(const std::string& text, std::size_t count) {
    nlohmann::json doc = nlohmann::json::parse(text);
    nlohmann::json& data = doc.is_array() ? doc : doc.at("data");
    const nlohmann::json proto = data;
    data = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) data.push_back(proto.at(i % proto.size()));
    if (doc.is_object()) doc["pageInfo"]["totalRecords"] = count;
    return doc.dump();
}

// Occurrences of `needle` by repeated string_view::find; the baseline scan.
std::size_t countFind(std::string_view s, std::string_view needle) {
    std::size_t n = 0;
    for (auto p = s.find(needle); p != std::string_view::npos; p = s.find(needle, p + 1)) ++n;
    return n;
}

// This thread's CPU seconds; the machine is shared, so wall time would count other work.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds per call of f, the best of several timed batches.
template <typename F>
double secondsPerCall(F&& f) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const double start = threadSeconds();
        double now = start;
        do {
            f();
            ++calls;
            now = threadSeconds();
        } while (now - start < 0.02);
        best = std::min(best, (now - start) / calls);
    }
    return best;
}

ParseContext benchContext() {
    auto online = std::make_shared<std::unordered_set<std::string>>();
    for (int i = 0; i < 200; ++i) online->insert(std::to_string(1000 + i * 2));
    online->insert("1001");
    online->insert("1003");
    return {std::move(online), "20"};
}

// Times the whole path of one answer, from the bytes received to the result (decoding, then
// parsing), beside the parse alone and the baseline scan over the same bytes.
void runParse(benchmark::State& state, int index, const std::string& page, std::string_view rowEnd,
              bool gb18030) {
    const ParseContext ctx = benchContext();
    const std::string received = gb18030 ? utf8ToGb18030(page) : page;
    const AnswerEncoding encoding = gb18030 ? AnswerEncoding::Gb18030 : AnswerEncoding::Utf8;
    auto whole = [&] {
        auto a = parseAnswer(index, decodeAnswer(received, encoding), ctx);
        benchmark::DoNotOptimize(a);
    };
    auto parse = [&] {
        auto a = parseAnswer(index, page, ctx);
        benchmark::DoNotOptimize(a);
    };
    auto scanReceived = [&] { benchmark::DoNotOptimize(countFind(received, rowEnd)); };
    auto scanText = [&] { benchmark::DoNotOptimize(countFind(page, rowEnd)); };
    const double scanSeconds = secondsPerCall(scanReceived);
    const double wholeSeconds = secondsPerCall(whole);
    const double parseRatio = secondsPerCall(parse) / secondsPerCall(scanText);
    for (auto _ : state) whole();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * received.size()));
    state.counters["page_KB"] = static_cast<double>(received.size()) / 1024.0;
    state.counters["find_MB/s"] = static_cast<double>(received.size()) / scanSeconds / 1e6;
    state.counters["ratio_to_find"] = wholeSeconds / scanSeconds;
    state.counters["parse_ratio"] = parseRatio;
    state.SetLabel(std::string(kind(index)));
}

void BM_Task10(benchmark::State& s) {
    runParse(s, 10, scaleTable(loadPage(10, true), 1000), "</tr>", true);
}
void BM_Task20(benchmark::State& s) {
    runParse(s, 20, scaleTable(loadPage(20, true), 1000), "</tr>", true);
}
void BM_Task30(benchmark::State& s) {
    runParse(s, 30, scaleTable(loadPage(30, true), 1000), "</tr>", true);
}
void BM_Task23(benchmark::State& s) {
    runParse(s, 23, scaleRecords(loadPage(23, true), 15), "</tr>", true);
}
void BM_Task22(benchmark::State& s) { runParse(s, 22, loadPage(22, true), "</tr>", true); }
void BM_Task0(benchmark::State& s) {
    runParse(s, 0, scaleJson(loadPage(0, false), 200), "}", false);
}
void BM_Task1(benchmark::State& s) {
    runParse(s, 1, scaleJson(loadPage(1, false), 200), "}", false);
}
void BM_Task5(benchmark::State& s) {
    runParse(s, 5, scaleJson(loadPage(5, false), 200), "}", false);
}
void BM_Task6(benchmark::State& s) {
    runParse(s, 6, scaleJson(loadPage(6, false), 200), "}", false);
}

// Task 10 at a large member unit's 20,000 rows: the page decoded whole then parsed, against the
// worker's way, the rows parsed from the bytes and decoded one at a time.
void BM_Task10LargeDecoded(benchmark::State& s) {
    const ParseContext ctx = benchContext();
    const std::string received = utf8ToGb18030(scaleTable(loadPage(10, true), 20000));
    for (auto _ : s) {
        auto a = parseAnswer(10, decodeAnswer(received, AnswerEncoding::Gb18030), ctx);
        benchmark::DoNotOptimize(a);
    }
    s.counters["page_KB"] = static_cast<double>(received.size()) / 1024.0;
}
void BM_Task10LargeFromBytes(benchmark::State& s) {
    const ParseContext ctx = benchContext();
    const std::string received = utf8ToGb18030(scaleTable(loadPage(10, true), 20000));
    for (auto _ : s) {
        auto a = parseGb18030Answer(10, received, ctx);
        benchmark::DoNotOptimize(a);
    }
    s.counters["page_KB"] = static_cast<double>(received.size()) / 1024.0;
}

BENCHMARK(BM_Task10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task10LargeDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Task10LargeFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Task20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task23)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task22)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task6)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrell

BENCHMARK_MAIN();
