#pragma once

#include <string>

namespace vantrell {

// Plays an alarm sound from the "sound" folder beside the executable. Returns at once; a new
// sound stops the one playing. Safe to call from any thread.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // name: the file name as the alarms give it, e.g. "sound\\chicang.wav" or "chicang.wav".
    virtual void play(const std::string& name) = 0;
};

// Sends one SMS to the configured phone numbers. False when nothing was sent.
class SmsSender {
  public:
    virtual ~SmsSender() = default;
    virtual bool send(const std::string& text) = 0;
    // At close: ends a send in flight at once; every later send fails without a request.
    virtual void abortTransfers() {}
    // Why the last send returned false, for the alarm journal: never
    // the password, key or address. Empty when unknown.
    virtual std::string lastFailure() const { return {}; }
};

}  // namespace vantrell
