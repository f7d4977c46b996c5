#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrell {

// The kind of the monitor's own interruptions ("监控中断"): one alarm per episode, its end told
// by AlarmSink::episodeEnded; the journal keeps one row per episode, its last_at at the end.
inline constexpr const char* kInterruptionKind = "zhongduan";

// One alarm raised by the monitor, as the sinks (journal, webhooks) receive it.
struct AlarmEvent {
    std::uint64_t id = 0;        // unique within the run, set by the fanout; 0 until then
    std::string at;              // local time "yyyy-mm-dd hh:nn:ss" when it was raised
    std::string kind;            // the alarm's sound file name without folder and ".wav"
    std::string text;            // the log line's text without the time prefix, or one in its style
    std::string customer;        // the customer it is about, empty when none
    std::string customerNumber;  // that customer's number, where the alarm knows it
    std::string ip;              // the address the alarm is about, where it has one
    std::string sms;             // the SMS text sent, empty when none
    std::string smsResult;       // "sent", "off", or "failed: " + reason
    // True for an alarm that repeats at every poll while its condition holds (high/low): the
    // repeats of one episode belong together until the sink hears conditionEnded(kind).
    bool repeating = false;
    // Set for an alarm that opens an episode of its own, which ends with episodeEnded() of an
    // event with the same key (the monitor's interruptions: one per cause).
    std::string episode;
    // The silence that keeps the alarm from sound, SMS and group chat (0: none): the journal
    // still keeps it, marked.
    long long silencedBy = 0;
    // Mobile numbers the group-chat message @-mentions besides the robot's own (an escalation).
    std::vector<std::string> mention;
};

// Where alarm events go. Implementations return at once (no I/O on the caller's thread) and
// are safe to call from any thread.
class AlarmSink {
  public:
    virtual ~AlarmSink() = default;
    virtual void raise(const AlarmEvent& event) = 0;
    // The condition of a repeating alarm no longer holds: its episode is over.
    virtual void conditionEnded(const std::string& kind) { (void)kind; }
    // The episode that the alarm with recovery.episode opened is over; recovery.at is its end
    // and recovery.text the recovery's message ("监控已恢复:…").
    virtual void episodeEnded(const AlarmEvent& recovery) { (void)recovery; }

    // A sink that drops everything, for monitors without sinks.
    static AlarmSink& none();
};

}  // namespace vantrell
