#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrell::sim {

// The exempt address under which the platform's mobile logins appear.
inline constexpr const char* kMobileIp = "10.0.0.172";
// The three spot-silver contracts, in kilograms.
inline constexpr int kContractSizes[] = {50, 15, 1};
// Margin per lot as a share of its value, and the fee per side.
inline constexpr double kMarginRate = 0.08;
inline constexpr double kFeeRate = 0.0008;

struct SimCustomer {
    std::string no;  // customer number, the traderid of the online list
    std::string name;
    std::string org;
    std::string broker;
    std::string phone;
    std::string activated;  // "yyyy-mm-dd hh:nn:ss"
    double opening = 0;     // opening balance of the day
    double fundio = 0;      // today's deposits minus withdrawals
    double closedPl = 0;    // today's closed profit and loss
    double fee = 0;         // today's fees
    double frozenMargin = 0;
    double frozenFee = 0;
    bool online = false;
    std::string ip;
    std::string loginTime;  // "yyyy-mm-dd hh:nn:ss"
};

struct SimPosition {
    std::string id;
    std::size_t customer = 0;
    int size = 50;  // kg per lot
    int qty = 1;
    bool buy = true;
    double holdPrice = 0;
    double stopLoss = 0;
    double stopProfit = 0;
    std::string holdTime;  // "yyyy-mm-dd hh:nn:ss"
};

struct SimTransfer {
    std::string key;   // serial number, the record key
    std::string time;  // "yyyy-mm-dd hh:nn:ss"
    std::size_t customer = 0;
    bool deposit = true;
    double amount = 0;
    bool failed = false;
    std::string bank;
};

// Everything the pages show; copied out of the model under its lock for each answer.
struct SimState {
    std::uint64_t seed = 1;
    std::string memberNo = "163";
    std::string memberName;
    double price = 3900;  // the sell price, the current price
    double high = 3900;
    double low = 3900;
    std::string quoteTime;
    double memberOpening = 0;  // the member unit's opening equity
    std::vector<SimCustomer> customers;
    std::vector<SimPosition> positions;
    std::vector<SimTransfer> transfers;
    std::uint64_t positionSerial = 0;
    std::uint64_t transferSerial = 0;
    std::uint64_t loginSerial = 0;

    double buyPrice() const { return price - 4; }
};

}  // namespace vantrell::sim
