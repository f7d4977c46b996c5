#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/journal/alarm_action.h"
#include "core/journal/ip_place_row.h"
#include "core/journal/journal_row.h"
#include "core/journal/sample_row.h"
#include "core/journal/setting_change.h"
#include "core/journal/silence_row.h"
#include "core/journal/station_beat.h"

namespace vantrell {

// A database error of the journal; the text names the cause, never a password.
class JournalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One connection to the journal's database (SQLite file or PostgreSQL server). Opening it
// creates the schema or migrates an older one. Not thread-safe: one thread per connection.
// Every method throws JournalError when the database fails.
class JournalStore {
  public:
    virtual ~JournalStore() = default;

    // Runs body in one transaction: committed when it returns, rolled back when it throws.
    virtual void transaction(const std::function<void()>& body) = 0;
    // Adds a row (its id is ignored) and returns the new id; a row with the event key of one
    // already there is not added again, and that row's id is returned.
    virtual long long insert(const JournalRow& row) = 0;
    // More repeats of an episode: sets last_at, and count to the episode's alarms so far.
    virtual void repeat(long long id, const std::string& lastAt, long long count) = 0;
    // Appends one webhook's outcome to the row's webhook_result, unless the row has it already.
    virtual void addWebhookResult(long long id, const std::string& outcome) = 0;
    // Takes a person's action (checkAlarmAction: std::invalid_argument before anything is
    // written) on each row, in one transaction, and returns how many rows it changed; each
    // changed row gets the action's row in alarm_actions. An acknowledgment takes only rows
    // not acknowledged yet: one acknowledged meanwhile (by another desk) keeps its outcome and
    // note, never overwritten; an undo takes only acknowledged rows; a note takes any row. The
    // alarms row keeps the state: acknowledged_at, acknowledged_by and outcome of the current
    // acknowledgment, and the note of the latest action.
    virtual long long handle(const std::vector<long long>& ids, const AlarmAction& action) = 0;
    // handle() with an acknowledgment by `by` at `at`.
    long long acknowledge(const std::vector<long long>& ids, const std::string& at,
                          const std::string& by, const std::string& outcome = kOutcomeNormal,
                          const std::string& note = {});
    // The actions on the alarm `alarmId`, or on every alarm raised since the day
    // ("yyyy-mm-dd"; empty: all) when alarmId is 0; in the order taken.
    virtual std::vector<AlarmAction> actions(long long alarmId, const std::string& since) = 0;
    // Adds a change to the settings (its id is ignored).
    void addChange(const SettingChange& change);
    // The changes made on the day ("yyyy-mm-dd"; empty: all), newest first.
    std::vector<SettingChange> changes(const std::string& day);
    // Deletes the station's rows raised before the day ("yyyy-mm-dd"); without a station, the
    // rows of every station and the samples (which the stations share) taken before the day.
    // Returns how many alarm rows.
    virtual long long prune(const std::string& beforeDay,
                            const std::optional<std::string>& station) = 0;
    // Stores the sample of its minute; a second one of the same minute fills in what the first
    // lacked and replaces the rest.
    virtual void putSample(const SampleRow& sample) = 0;
    // Hands each sample of the day ("yyyy-mm-dd") to visit, oldest first. The row lives only
    // for the call, so a day of samples a second is read without being held twice.
    virtual void eachSample(const std::string& day,
                            const std::function<void(const SampleRow&)>& visit) = 0;
    // The samples of the day, oldest first.
    std::vector<SampleRow> samples(const std::string& day) {
        std::vector<SampleRow> out;
        eachSample(day, [&out](const SampleRow& r) { out.push_back(r); });
        return out;
    }

    // Writes this station's heartbeat: its row is added, or replaced when there.
    virtual void heartbeat(const StationBeat& beat) = 0;
    // Every station's row, by name.
    virtual std::vector<StationBeat> stations() = 0;

    // Keeps an address's place, replacing the one kept before.
    virtual void putIpPlace(const IpPlaceRow& row) = 0;
    // The places looked up at or after sinceUtc (seconds since 1970 UTC).
    virtual std::vector<IpPlaceRow> ipPlacesSince(std::int64_t sinceUtc) = 0;

    virtual std::vector<JournalRow> rows(const JournalFilter& filter) = 0;
    // Unacknowledged rows raised on the day ("yyyy-mm-dd").
    virtual long long unacknowledgedOn(const std::string& day) = 0;
    // A text that changes whenever a row is added, repeated, handled (every action), given a
    // webhook outcome or pruned.
    virtual std::string changeStamp() = 0;
    // The schema version in force.
    virtual int schemaVersion() = 0;

    // One statement of the SQL both backends share ("?N" placeholders, text parameters, which
    // each backend compares by the column's type), for the subsystems that keep their own
    // tables and claims in the journal. execute returns how many rows it changed; select
    // returns each row's columns as texts, NULL as empty.
    virtual long long execute(const std::string& sql, const std::vector<std::string>& params) = 0;
    virtual std::vector<std::vector<std::string>> select(
        const std::string& sql, const std::vector<std::string>& params) = 0;

    // Adds a silence (checkSilence: std::invalid_argument before anything is written) and
    // returns its id.
    long long addSilence(const SilenceRow& row);
    // The silences not ended early whose window may still come: every weekly one, and the
    // one-off ones that end after `now` ("yyyy-mm-dd hh:nn:ss"); oldest first.
    std::vector<SilenceRow> activeSilences(const std::string& now);
    // The silences ended, early or by their one-off window, from `since` up to `now`, oldest
    // first: what the group chat may still have to hear of.
    std::vector<SilenceRow> endedSilences(const std::string& since, const std::string& now);
    // Ends the silence early at `at`; false when it had ended already.
    bool endSilence(long long id, const std::string& at);

    // Safe from any thread: ends the statement in flight (it fails with JournalError) and makes
    // every later call fail; returns once no statement runs. Only destruction is left after it.
    // A store whose statements cannot wait long on others need not do anything.
    virtual void close() {}
};

// The schema version this release writes.
inline constexpr int kJournalSchemaVersion = 11;

}  // namespace vantrell
