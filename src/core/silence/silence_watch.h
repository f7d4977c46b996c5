#pragma once

#include <mutex>
#include <string>

#include "core/alerts/alarm_event.h"
#include "core/silence/silence_book.h"
#include "core/silence/silence_match.h"

namespace vantrell {

class JournalStore;

// The station's watch over the silences a desk keeps in the journal. Each pass (on the
// journal writer's thread, after its heartbeat) reads those in force into the book the alarms
// are checked against, and tells the group chat, once across the desk and across restarts
// (each claimed on the silence's row, as its window's start):
// - "静音开始:" when a window starts;
// - "静音将在10分钟后结束:" ten minutes before a one-off window ends;
// - "静音结束:" when a window ends (or the silence is ended early);
// - "静音结束时报警仍在持续:" + the alarm's text when a high/low episode it kept quiet was
//   still going on at its end.
class SilenceWatch {
  public:
    explicit SilenceWatch(SilenceBook& book) : book_(book) {}

    // Where the messages go (the webhooks); null: none (another station tells them, or none).
    void setGroupChat(AlarmSink* groupChat);

    // One pass at the clock's time. Throws JournalError when the journal fails; the book then
    // keeps what it held, and what was not told is told at a later pass.
    void pass(JournalStore& store);

    // What a message says of the silence: its matchers and reason ("出入金 客户张三,原因:…").
    static std::string describe(const SilenceRow& silence);

  private:
    void tellStart(JournalStore& store, const SilenceRow& s, const SilenceWindow& w);
    void tellReminder(JournalStore& store, const SilenceRow& s, const LocalDateTime& now);
    void tellEnd(JournalStore& store, const SilenceRow& s, const SilenceWindow& w);
    // Claims the message `column` of the window for this station; true when it won.
    static bool claim(JournalStore& store, const char* column, const SilenceRow& s,
                      const std::string& windowStart);
    void tell(const SilenceRow& s, const std::string& text);

    SilenceBook& book_;
    std::mutex groupChatMutex_;
    AlarmSink* groupChat_ = nullptr;  // under groupChatMutex_
};

}  // namespace vantrell
