/*
 * Serves day reads on the worker thread. Requests overwrite one pending slot under mutex_. run
 * takes each request, reads it outside the lock and hands the answer to onRead_. The connection is
 * opened on first use and dropped on any exception, so the next request reconnects. A recycled
 * chart is reused for the next full read.
 */
#include "core/charts/day_reader.h"

#include <exception>

namespace vantrell {

DayReader::DayReader(Connect connect, OnRead onRead)
    : connect_(std::move(connect)), onRead_(std::move(onRead)) {
    startThread([this] { run(); });
}

DayReader::~DayReader() { stopThread(); }

void DayReader::readDay(std::string day, std::optional<double> alarmDistance) {
    ask({std::move(day), true, alarmDistance});
}

void DayReader::readAlarms(std::string day) { ask({std::move(day), false, std::nullopt}); }

void DayReader::recycle(std::unique_ptr<DayChart> chart) {
    std::lock_guard lock(mutex_);
    // Only one spare is kept; a second recycled chart is dropped here.
    if (!spare_) spare_ = std::move(chart);
}

void DayReader::ask(Request request) {
    {
        std::lock_guard lock(mutex_);
        // An alarms-only request does not replace a day still to be read in full.
        if (pending_ && pending_->samples && !request.samples && pending_->day == request.day)
            return;
        pending_ = std::move(request);
    }
    wake_.notify_all();
}

void DayReader::run() {
    std::unique_ptr<JournalStore> store;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        // Taken and cleared under the lock; the database work runs unlocked so ask can replace the
        // pending request meanwhile.
        const Request request = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        DayRead answer;
        try {
            if (!store) store = connect_();
            answer = read(*store, request);
        } catch (const std::exception& e) {
            store.reset();
            answer.day = request.day;
            answer.error = e.what();
        }
        onRead_(std::move(answer));
        lock.lock();
    }
}

DayRead DayReader::read(JournalStore& store, const Request& request) {
    DayRead answer;
    answer.day = request.day;
    if (request.samples) {
        {
            std::lock_guard lock(mutex_);
            // Leaves spare_ empty; a chart recycled meanwhile becomes the next spare.
            answer.chart = std::move(spare_);
        }
        if (answer.chart)
            answer.chart->reset(request.day, request.alarmDistance);
        else
            answer.chart = std::make_unique<DayChart>(request.day, request.alarmDistance);
        DayChart& chart = *answer.chart;
        // append refuses samples of another day or out of time order, so those are left out of the
        // chart.
        store.eachSample(request.day, [&chart](const SampleRow& r) { chart.append(r); });
    }
    JournalFilter f;
    f.day = request.day;
    answer.alarms = store.rows(f);
    return answer;
}

}  // namespace vantrell
