#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sim_clock.h"
#include "sim_random.h"
#include "sim_state.h"

namespace vantrell::sim {

struct ModelOptions {
    std::uint64_t seed = 1;
    int customers = 0;            // 0: chosen by the seed, between 60 and 240
    double onlineShare = 0.45;    // of the customers with money, logged in at the start
    double positionShare = 0.55;  // of the customers with money, holding 1 to 3 positions
};

// The live member unit: customers, logins, positions, funds, transfers and the price. One
// lock guards it; pages render from a copy taken by snapshot().
class SimModel {
  public:
    SimModel(const ModelOptions& options, const SimClock& clock);

    SimState snapshot() const;
    // One tick of ordinary business: the price moves, customers come and go, positions open
    // and close, money arrives and leaves.
    void churnStep();
    // A scripted event (member "event": login, logout, position, close, transfer, price,
    // account). Returns what was made (ids, keys). Throws std::invalid_argument for a bad event.
    nlohmann::json applyEvent(const nlohmann::json& event);

  private:
    void init(int customers, const ModelOptions& options);
    void rollDay();
    std::size_t addCustomer(const std::string& name, const std::string& no,
                            const std::string& activated, double opening);
    void login(std::size_t c, const std::string& ip, const std::string& when);
    std::string assignIp();
    std::string openPosition(std::size_t c, int size, int qty, bool buy, double price,
                             const std::string& when, bool withinMeans, bool chargeFee);
    void closePosition(std::size_t index, int qty);
    std::string addTransfer(std::size_t c, bool deposit, double amount, bool failed,
                            const std::string& when);
    int randomSize();
    int randomQty();
    double randomTransferAmount();
    double randomOpening();
    std::string randomTimeToday(const LocalDateTime& now);
    std::optional<std::size_t> findCustomer(const nlohmann::json& event) const;
    std::size_t customerFor(const nlohmann::json& event);
    std::string nextCustomerNo() const;
    double equityOf(std::size_t c) const;
    double marginOf(std::size_t c) const;

    nlohmann::json eventLogin(const nlohmann::json& e);
    nlohmann::json eventPosition(const nlohmann::json& e);
    nlohmann::json eventTransfer(const nlohmann::json& e);
    nlohmann::json eventPrice(const nlohmann::json& e);
    nlohmann::json eventAccount(const nlohmann::json& e);

    const SimClock& clock_;
    mutable std::mutex mutex_;
    SimState s_;
    SimRandom rng_;
    std::string day_;
};

// Rounds to whole fen.
double round2(double v);
// "yyyymmdd" of a "yyyy-mm-dd..." text.
std::string compactDate(const std::string& dateTime);

}  // namespace vantrell::sim
