#pragma once

#include <array>
#include <optional>
#include <string>

namespace vantrell {

// One minute of the monitoring page's figures, as kept in the journal's "samples" table.
// A figure the page showed as "--" or had not yet received is empty (NULL), never 0.
struct SampleRow {
    std::string at;  // "yyyy-mm-dd hh:nn:00"
    std::optional<double> price;
    std::optional<double> high;
    std::optional<double> low;
    std::optional<double> zeroLevel;
    std::optional<double> pointValue;
    std::optional<double> totalPl;
    std::optional<double> floatingPl;
    std::optional<double> online;
    std::optional<double> funds;

    friend bool operator==(const SampleRow&, const SampleRow&) = default;
};

// The figures of a sample, in the order of the "samples" table's columns after `at`.
inline constexpr std::array<std::optional<double> SampleRow::*, 9> kSampleFigures = {
    &SampleRow::price,      &SampleRow::high,       &SampleRow::low,
    &SampleRow::zeroLevel,  &SampleRow::pointValue, &SampleRow::totalPl,
    &SampleRow::floatingPl, &SampleRow::online,     &SampleRow::funds,
};

}  // namespace vantrell
