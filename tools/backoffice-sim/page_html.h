#pragma once

#include <string>
#include <vector>

namespace vantrell::sim {

// Cells of the back office's table component, with its exact spacing:
// <td style="STYLE"  width="W"   >CONTENT</td>
std::string ecCell(const std::string& style, const std::string& width, const std::string& content);
// <td style="STYLE"  width="W"  title="TITLE">CONTENT</td>
std::string ecTitledCell(const std::string& style, const std::string& width,
                         const std::string& title, const std::string& content);
// A number cell as the JSP writes it, with line breaks and tabs around the value.
std::string padded(const std::string& value);
// <tr ... > cells </tr>, one row of the table body.
std::string ecRow(bool odd, const std::string& attributes, const std::vector<std::string>& cells);
// The table with its head and body; rows are whole <tr> texts.
std::string ecTable(const std::string& formAction, const std::vector<std::string>& headers,
                    const std::string& rows, std::size_t totalRows);

}  // namespace vantrell::sim
