#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/worker_thread.h"
#include "core/charts/day_chart.h"
#include "core/journal/journal_store.h"

namespace vantrell {

// What the reader found for a day: its samples as a chart (only when they were asked for), its
// alarms, or the database's error.
struct DayRead {
    std::string day;
    std::unique_ptr<DayChart> chart;
    std::vector<JournalRow> alarms;
    std::string error;
};

// Reads the charts' days from a thread of its own, with a connection of its own, so the window
// never waits on the database (a day of samples a second, or a journal server that is down).
// Only the latest request of each kind counts; a failed connection is opened afresh at the next
// request. onRead runs on the reader's thread.
class DayReader : private WorkerThread {
  public:
    using Connect = std::function<std::unique_ptr<JournalStore>()>;
    using OnRead = std::function<void(DayRead)>;

    DayReader(Connect connect, OnRead onRead);
    ~DayReader();
    DayReader(const DayReader&) = delete;
    DayReader& operator=(const DayReader&) = delete;

    // The day's samples and alarms ("yyyy-mm-dd"); the alarm distance goes to the chart.
    void readDay(std::string day, std::optional<double> alarmDistance);
    // The day's alarms only.
    void readAlarms(std::string day);
    // A chart no longer shown: the next day is read into its memory. Fresh memory for a day of
    // samples a second costs more than reading it on some machines (a page fault per 4 KiB).
    void recycle(std::unique_ptr<DayChart> chart);

  private:
    struct Request {
        std::string day;
        bool samples = false;
        std::optional<double> alarmDistance;
    };
    void ask(Request request);
    void run();
    DayRead read(JournalStore& store, const Request& request);

    Connect connect_;
    OnRead onRead_;
    std::optional<Request> pending_;   // under mutex_
    std::unique_ptr<DayChart> spare_;  // under mutex_
};

}  // namespace vantrell
