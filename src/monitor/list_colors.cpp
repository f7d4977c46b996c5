/*
 * Every cell of every list keeps the list's default colours, because the style returned is always
 * empty.
 */
#include "monitor/list_colors.h"

namespace vantrell {

CellStyle cellStyle(std::string_view, const ListRow&, int, const SettingsStore&) { return {}; }

}  // namespace vantrell
