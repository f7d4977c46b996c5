/*
 * Writes the simulator's pages and figures into a folder, one file per task. Each file is written
 * under a .tmp name and then renamed into place. The HTML pages are converted from UTF-8 to
 * GB18030 first, while the JSON answers are written as produced.
 */
#include "page_dump.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/base/text_codec.h"
#include "pages.h"
#include "sim_totals.h"

namespace vantrell::sim {
namespace {

// The stream closes at the end of the inner block, before the rename. A failed write throws and
// leaves the .tmp file behind, and the rename replaces any earlier file of the same name.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    const auto tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + tmp);
    }
    std::filesystem::rename(tmp, path);
}

}  // namespace

void dumpPages(const SimState& s, const LocalDateTime& now, const std::string& dir) {
    const std::filesystem::path d(dir);
    std::filesystem::create_directories(d);
    // today is the end date for the transfers and the report, and the report starts on the first
    // day of now's month.
    const std::string today = formatDate(now);
    writeFile(d / "task0.json", renderOnline(s, 200));
    writeFile(d / "task1.json", renderSummary(s));
    writeFile(d / "task5.json", renderExposure(s, 200));
    writeFile(d / "task6.json", renderPositions(s, 200));
    writeFile(d / "task10.html", utf8ToGb18030(renderFunds(s, 1000)));
    writeFile(d / "task20.html", utf8ToGb18030(renderAccounts(s, 1000)));
    writeFile(d / "task22.html", utf8ToGb18030(renderQuote(s, 15)));
    writeFile(d / "task23.html", utf8ToGb18030(renderTransfers(s, today, today, 15)));
    writeFile(d / "task30.html",
              utf8ToGb18030(renderReport(s, formatMonth(now) + "-01", today, today, 1000)));
    writeFile(d / "login.html", utf8ToGb18030(renderLoginPage("")));
    writeFile(d / "state.json", stateTotals(s, now).dump(2) + "\n");
}

}  // namespace vantrell::sim
