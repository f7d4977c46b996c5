/*
 * Tests lookUpPlaces, which runs an IpLocationService over a list of addresses with a limit on
 * concurrent lookups. It returns IpPlaces, which holds for each address either its place or its
 * failure; find rethrows a kept failure. The IpPlaceServer counts requests and the most in flight
 * at once.
 */
#include "core/net/ip_places.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/net/http_client.h"
#include "core/net/ip_location.h"
#include "support/doubles.h"
#include "support/ip_place_server.h"

namespace vantrell {
namespace {

using testing::IpPlaceServer;

std::vector<std::string> addresses(int count) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    return out;
}

std::string errorOf(const IpPlaces& places, const std::string& ip) {
    try {
        places.find(ip);
    } catch (const std::exception& e) {
        return e.what();
    }
    // Empty means find returned without throwing.
    return "";
}

TEST(LookUpPlaces, RunsLookupsConcurrentlyUpToTheLimitAndKeepsEachOutcome) {
    // Each answer takes 40 ms, so lookups overlap long enough for the in-flight count to rise
    // above one.
    IpPlaceServer server(std::chrono::milliseconds(40));
    server.place("10.1.0.7", "北京市");
    server.fail("10.1.0.9");
    testing::TempSettings settings;
    settings.store().set("iphost", server.hostPort());
    IpLocationService service(settings.store());

    // Each address once, however often it is asked for.
    auto asked = addresses(80);
    // A duplicate: there are still 80 requests and 80 entries.
    asked.push_back("10.1.0.7");
    const IpPlaces places = lookUpPlaces(service, asked, 16);

    EXPECT_GT(server.maxInFlight(), 1);
    EXPECT_LE(server.maxInFlight(), 16);
    EXPECT_EQ(server.requests(), 80);
    EXPECT_EQ(places.size(), 80u);
    EXPECT_EQ(places.find("10.1.0.7"), "北京市");
    // An address with neither a set place nor a set failure is expected to read 局域网.
    EXPECT_EQ(places.find("10.1.0.8"), "局域网");
    EXPECT_EQ(errorOf(places, "10.1.0.9"), "HTTP/1.1 500");
    EXPECT_THROW(places.find("10.1.0.9"), HttpError);
    // An address that was never asked for has no entry.
    EXPECT_EQ(places.find("10.9.9.9"), std::nullopt);
}

TEST(LookUpPlaces, StartsNoLookupOnceStopped) {
    IpPlaceServer server;
    testing::TempSettings settings;
    settings.store().set("iphost", server.hostPort());
    IpLocationService service(settings.store());
    // Set before the call, so no lookup starts at all.
    const std::atomic<bool> stop{true};

    const IpPlaces places = lookUpPlaces(service, addresses(40), 16, &stop);

    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(places.size(), 0u);
}

}  // namespace
}  // namespace vantrell
