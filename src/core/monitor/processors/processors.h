#pragma once

// Every processor of the handed-over results, for the result handler's dispatch table.
#include "core/monitor/processors/accounts.h"
#include "core/monitor/processors/customer_funds.h"
#include "core/monitor/processors/month_history.h"
#include "core/monitor/processors/online.h"
#include "core/monitor/processors/position_details.h"
#include "core/monitor/processors/position_summary.h"
#include "core/monitor/processors/transfers.h"
#include "core/monitor/quote_display.h"
