/*
 * Tests list ordering: sortRows compares one column by the rules of the named list, and
 * onColumnClick and refreshSort drive it from a MonitorModel whose lists remember a sort column
 * and direction. sortAccounts orders the accounts list. rowsWithColumn puts a case's cells in
 * sub-item c-1 for column c, and results are read back as the names in sub-item 0 or as captions.
 * The cases pin down which columns compare as whole numbers, as decimals with thousands separators
 * or as text, how a non-number compares equal to everything, and which lists renumber captions
 * after sorting.
 */
#include "core/monitor/list_sort.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace vantrell {
namespace {

// Rows numbered 1..n whose sub-item 0 names the row ("r1"...), with the given cell in column c.
std::vector<ListRow> rowsWithColumn(int column, const std::vector<std::string>& cells) {
    std::vector<ListRow> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Every row gets 13 sub-items of '0', so any column up to 13 has a value, and caption i+1
        // records the starting position.
        ListRow r{std::to_string(i + 1), std::vector<std::string>(13, "0")};
        r.subItems[0] = "r" + std::to_string(i + 1);
        // For column 0 or 1 the cells are ignored, since column 1 maps to sub-item 0, the row's
        // name.
        if (column > 1) r.subItems[static_cast<std::size_t>(column - 1)] = cells[i];
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> names(const std::vector<ListRow>& rows) {
    std::vector<std::string> r;
    for (const auto& row : rows) r.push_back(row.subItems[0]);
    return r;
}

std::vector<std::string> captions(const std::vector<ListRow>& rows) {
    std::vector<std::string> r;
    for (const auto& row : rows) r.push_back(row.caption);
    return r;
}

struct CompareCase {
    const char* what;
    const char* list;
    int column;
    bool ascending;
    std::vector<std::string> cells;
    std::vector<std::string> order;  // expected names after sorting
};

// ctest lists parameterised cases by this text.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.what; }

class CompareRules : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareRules, OrderRows) {
    const auto& c = GetParam();
    auto rows = rowsWithColumn(c.column, c.cells);
    sortRows(c.list, rows, c.column, c.ascending);
    EXPECT_EQ(names(rows), c.order) << c.what;
}

// Funds '1,200' beats '300' once the comma is dropped; funds column 6 and the details price column
// 5 treat '1.5' or '3895.5' as equal to anything, so those pairs keep their order. Deposits column
// 4 compares decimals, 10000.5 > 10000.25 > 9999.99, and details lots go 10 > 7 > 2 where text
// order would start with 7. A deposit 'abc' equals every number, so only neighbours are ordered:
// descending abc, 5, 7 gives abc, 7, 5; ascending 7, abc, 5 gives 5, 7, abc.
INSTANTIATE_TEST_SUITE_P(
    Lists, CompareRules,
    ::testing::Values(CompareCase{.what = "funds: thousands separator removed",
                                  .list = "ListView_kehuzijinchaxun",
                                  .column = 4,
                                  .ascending = false,
                                  .cells = {"300", "1,200"},
                                  .order = {"r2", "r1"}},
                      CompareCase{.what = "funds ascending",
                                  .list = "ListView_kehuzijinchaxun",
                                  .column = 4,
                                  .ascending = true,
                                  .cells = {"1,200", "300", "-5"},
                                  .order = {"r3", "r2", "r1"}},
                      CompareCase{.what = "funds: decimal is not a whole number, pair equal",
                                  .list = "ListView_kehuzijinchaxun",
                                  .column = 6,
                                  .ascending = false,
                                  .cells = {"1.5", "9"},
                                  .order = {"r1", "r2"}},
                      CompareCase{.what = "funds: column 0 makes all rows equal",
                                  .list = "ListView_kehuzijinchaxun",
                                  .column = 0,
                                  .ascending = false,
                                  .cells = {"", "", ""},
                                  .order = {"r1", "r2", "r3"}},
                      CompareCase{.what = "details lots numeric",
                                  .list = "ListView_chicangmingxi",
                                  .column = 3,
                                  .ascending = false,
                                  .cells = {"2", "10", "7"},
                                  .order = {"r2", "r3", "r1"}},
                      CompareCase{.what = "details holding price with decimals compares equal",
                                  .list = "ListView_chicangmingxi",
                                  .column = 5,
                                  .ascending = false,
                                  .cells = {"3895.5", "3900"},
                                  .order = {"r1", "r2"}},
                      CompareCase{.what = "details holding price whole numbers",
                                  .list = "ListView_chicangmingxi",
                                  .column = 5,
                                  .ascending = true,
                                  .cells = {"3900", "3895"},
                                  .order = {"r2", "r1"}},
                      CompareCase{.what = "deposits amount decimal",
                                  .list = "ListView_kehuchurujin",
                                  .column = 4,
                                  .ascending = false,
                                  .cells = {"10000.25", "10000.5", "9,999.99"},
                                  .order = {"r2", "r1", "r3"}},
                      CompareCase{.what = "deposits: non-number equal to all",
                                  .list = "ListView_kehuchurujin",
                                  .column = 4,
                                  .ascending = false,
                                  .cells = {"abc", "5", "7"},
                                  .order = {"r1", "r3", "r2"}},
                      CompareCase{.what = "deposits: in order pair by pair through a non-number",
                                  .list = "ListView_kehuchurujin",
                                  .column = 4,
                                  .ascending = true,
                                  .cells = {"7", "abc", "5"},
                                  .order = {"r3", "r1", "r2"}},
                      CompareCase{.what = "deposits: text column by caption",
                                  .list = "ListView_kehuchurujin",
                                  .column = 2,
                                  .ascending = false,
                                  .cells = {"a", "b", "c"},
                                  .order = {"r3", "r2", "r1"}}),
    testing::NameByWhat{});

// Column 1 compares as text, so '12', '11' and '10' fall between '2' and '1' when descending; the
// click then renumbers the captions 1 to 12 in the new order.
TEST(CaptionOrder, TwelveRowsDescendingInterleaveThenRenumber) {
    MonitorModel model;
    auto& list = model.list("ListView_chicangmingxi");
    list.rows = rowsWithColumn(1, std::vector<std::string>(12));
    onColumnClick(model, "ListView_chicangmingxi", 1);
    EXPECT_EQ(names(list.rows), (std::vector<std::string>{"r9", "r8", "r7", "r6", "r5", "r4", "r3",
                                                          "r2", "r12", "r11", "r10", "r1"}));
    EXPECT_EQ(captions(list.rows), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8",
                                                             "9", "10", "11", "12"}));
}

TEST(CaptionOrder, LettersCountAsUpperCase) {
    // With letters taken as upper case, 'a' and 'B' become 0x41 and 0x42, both below '_' 0x5F and
    // 'U' 0x55; plain bytes would put 'B' first, as 'a' is 0x61.
    std::vector<ListRow> rows{{"_", {"under"}}, {"a", {"a"}}, {"B", {"B"}}};
    sortRows("ListView_chicangmingxi", rows, 1, true);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"a", "B", "under"}));
}

TEST(SortState, ListsStartDescendingOnTheirColumn) {
    MonitorModel model;
    EXPECT_EQ(model.list("ListView_chicangmingxi").sort.column, 8);
    EXPECT_EQ(model.list("ListView_kehuzijinchaxun").sort.column, 4);
    EXPECT_EQ(model.list("ListView_kehuchurujin").sort.column, 4);
    for (const char* l :
         {"ListView_chicangmingxi", "ListView_kehuzijinchaxun", "ListView_kehuchurujin"})
        EXPECT_FALSE(isAscending(model.list(l).sort)) << l;
}

TEST(ColumnClick, ClickSortsDescendingAndTheNextRefreshAscending) {
    MonitorModel model;
    auto& list = model.list("ListView_chicangmingxi");
    list.rows = rowsWithColumn(5, {"3890", "3910", "3900"});
    // Prices 3890, 3910, 3900: the click sorts descending to r2, r3, r1, and the next refresh
    // sorts the other way to r1, r3, r2.
    onColumnClick(model, "ListView_chicangmingxi", 5);
    EXPECT_EQ(names(list.rows), (std::vector<std::string>{"r2", "r3", "r1"}));
    refreshSort(model, "ListView_chicangmingxi");
    EXPECT_EQ(names(list.rows), (std::vector<std::string>{"r1", "r3", "r2"}));
    // A second click on the same column sorts ascending; refreshes then go descending.
    onColumnClick(model, "ListView_chicangmingxi", 5);
    EXPECT_EQ(names(list.rows), (std::vector<std::string>{"r1", "r3", "r2"}));
    refreshSort(model, "ListView_chicangmingxi");
    EXPECT_EQ(names(list.rows), (std::vector<std::string>{"r2", "r3", "r1"}));
}

TEST(ColumnClick, DepositsKeepTheirCaptionsFundsAreRenumbered) {
    MonitorModel model;
    model.list("ListView_kehuchurujin").rows = rowsWithColumn(4, {"5", "50"});
    // Deposit rows keep the captions they came with, so '2' now leads; funds rows are renumbered
    // from 1 after the same sort.
    onColumnClick(model, "ListView_kehuchurujin", 4);
    EXPECT_EQ(captions(model.list("ListView_kehuchurujin").rows),
              (std::vector<std::string>{"2", "1"}));

    model.list("ListView_kehuzijinchaxun").rows = rowsWithColumn(4, {"5", "50"});
    onColumnClick(model, "ListView_kehuzijinchaxun", 4);
    EXPECT_EQ(captions(model.list("ListView_kehuzijinchaxun").rows),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(names(model.list("ListView_kehuzijinchaxun").rows),
              (std::vector<std::string>{"r2", "r1"}));
}

TEST(ColumnClick, ListWithoutClickSortingIsLeftAlone) {
    MonitorModel model;
    auto& list = model.list("ListView_zaixianjiankong");
    list.rows = {{"2", {"b"}}, {"1", {"a"}}};
    // The online list has no click sorting: order, captions and the stored sort column stay as
    // they were.
    onColumnClick(model, "ListView_zaixianjiankong", 0);
    EXPECT_EQ(list.rows[0].caption, "2");
    EXPECT_EQ(list.sort.column, 0);
}

TEST(AccountsOrder, AvailableFundsLargestFirstWithSeparators) {
    std::vector<ListRow> rows;
    // Funds sit in sub-item 3 and compare with separators removed: 2000 > 1234.50 > 999.
    for (const char* f : {"999", "1,234.50", "2000", "x"}) rows.push_back({"", {f, "", "", f, ""}});
    sortAccounts(rows);
    std::vector<std::string> funds;
    for (const auto& r : rows) funds.push_back(r.subItems[3]);
    // "x" is equal to every row, so it keeps its place at the end here.
    EXPECT_EQ(funds, (std::vector<std::string>{"2000", "1,234.50", "999", "x"}));
}

}  // namespace
}  // namespace vantrell
