/*
 * Checks that the simulator's rendered HTML pages keep the exact cell markup that a reader of
 * those pages counts on. Each test freezes a clock at 10:30 on 2024-05-15 and builds a model from
 * seed 7 with 60 customers. It then renders one page from the snapshot and counts literal
 * substrings within rows or records, using count and tableRows to do the splitting. Whitespace
 * inside the markers matters, so they must match the renderers character for character.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_ops.h"
#include "pages.h"
#include "sim_model.h"

namespace vantrell::sim {
namespace {

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    // The search resumes one character past the last match, so overlapping matches are counted
    // too. For example, "aaa" holds "aa" twice.
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

std::vector<std::string> tableRows(const std::string& page) {
    // Only the text between the ec table body tag and its </tbody> is split. Each row is the text
    // up to a "</tr>", and start then skips the 5 characters of that tag.
    const std::string body(getSubstr(page, "<tbody id=\"ec_table_body\" >", "</tbody>"));
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (auto p = body.find("</tr>"); p != std::string::npos; p = body.find("</tr>", start)) {
        rows.push_back(body.substr(start, p - start));
        start = p + 5;
    }
    // This passes only when something follows the last </tr> before </tbody>. A body that ends
    // right at </tr> fails here.
    EXPECT_FALSE(body.substr(start).empty()) << "white space after the last row";
    return rows;
}

// Each row carries every cell marker the monitor counts on, as often as it reads it, so that a
// change of the markup cannot shift the monitor's reading position.
TEST(SimMarkupTest, EveryRowHoldsTheMarkersTheMonitorCounts) {
    SimClock clock;
    clock.freezeAt(LocalDateTime{2024, 5, 15, 10, 30, 0, 0});
    const SimState s = SimModel({7, 60}, clock).snapshot();
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::pair<std::string, std::size_t>> markers;
    } cases[] = {
        {"task 10",
         renderFunds(s, 1000),
         {{"<td style=\"text-align:left; \"  width=\"4%\"   >", 1},
          {"<td style=\"text-align:left; \"  width=\"6%\"   >", 2},
          {"<td style=\"text-align:right; \"  width=\"6%\"   >", 10},
          {"<td style=\"text-align:right;\"  width=\"4%\"   >", 1},
          {"title=\"", 5}}},
        {"task 20",
         renderAccounts(s, 1000),
         {{"recordKey=\"", 1},
          {"<td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"4%\"  "
           "title=\"",
           1},
          {"<td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"5%\"  "
           "title=\"",
           1},
          {"<td style=\"text-align:left;\"  width=\"5%\"   >", 6},
          {"<td style=\"text-align:right;\"  width=\"5%\"   >", 1}}},
        {"task 30",
         renderReport(s, "2024-05-01", "2024-05-15", "2024-05-15", 1000),
         {{"<td style=\"text-align:right;\"  width=\"5%\"   >", 2}}},
    };
    // Each marker must appear exactly n times in every row, not merely at least n. An extra or a
    // missing cell of that style therefore fails; task 30 rows, for example, need exactly two
    // right-aligned 5% cells.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = tableRows(c.page);
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows) {
            for (const auto& [marker, n] : c.markers) EXPECT_EQ(count(row, marker), n) << marker;
        }
    }
}

TEST(SimMarkupTest, TransferRecordsAndSummaryHoldTheirCells) {
    SimClock clock;
    clock.freezeAt(LocalDateTime{2024, 5, 15, 10, 30, 0, 0});
    const SimState s = SimModel({7, 60}, clock).snapshot();
    const std::string page = renderTransfers(s, "2024-05-15", "2024-05-15", 15);
    const std::string tr = "<tr  align=center onclick=\"selectTr();\">";
    const std::string records(getSubstr(page, tr, "<tr height=\"100%\">"));
    std::size_t n = 0;
    // Records are split at each row opener. The first record starts at offset 0 of the extracted
    // text and the last runs to its end, so n records must match the openers counted across the
    // whole page.
    for (std::size_t start = 0; start < records.size(); ++n) {
        auto end = records.find(tr, start);
        if (end == std::string::npos) end = records.size();
        const std::string_view record(records.data() + start, end - start);
        EXPECT_EQ(count(record, "<td class=\"underLine\" align=\"center\">"), 10u);
        EXPECT_EQ(count(record, "<td class=\"underLine\" align=\"right\">"), 1u);
        start = end + tr.size();
    }
    EXPECT_EQ(n, count(page, tr));
    const std::string summary(getSubstr(page, "<tr height=\"22\" align=center>", "</tr>"));
    // The summary is the first row of height 22, cut at its own </tr>. Every "<td" opener inside
    // it is counted.
    EXPECT_EQ(count(summary, "<td"), 6u) << "pieces 4, 5 and 6 are the three totals";
}

TEST(SimMarkupTest, QuotePageShowsBothPricesBeforeHighLowAndTime) {
    SimClock clock;
    clock.freezeAt(LocalDateTime{2024, 5, 15, 10, 30, 0, 0});
    const std::string page = renderQuote(SimModel({7, 60}, clock).snapshot(), 15);
    // Positions are compared, not values. The two <font> prices must come before the first 13%
    // cell, which comes before the second 13% cell, which comes before the 20% cell.
    const auto font1 = page.find("<font"), font2 = page.find("<font", font1 + 1);
    const auto high = page.find("width=\"13%\"   >"),
               low = page.find("width=\"13%\"   >", high + 1);
    const auto time = page.find("width=\"20%\"   >");
    EXPECT_LT(font1, font2);
    EXPECT_LT(font2, high);
    EXPECT_LT(high, low);
    EXPECT_LT(low, time);
    // An absent time marker is npos, which is larger than any position, so the ordering checks
    // alone would pass; this line catches that case. A missing earlier marker gives npos twice,
    // because npos + 1 wraps to 0, and its EXPECT_LT fails.
    EXPECT_NE(time, std::string::npos);
}

}  // namespace
}  // namespace vantrell::sim
