#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace vantrell {

// The self-pipe pattern: handlers of the signals given that only raise a flag and write one
// byte to fd, for a thread or an event loop that watches its other end and does the work the
// signal asks for. The handlers are in force while the object lives; the previous ones come
// back at the end. One object at a time. fd should not block (a full pipe already wakes).
class SignalWake {
  public:
    SignalWake(std::initializer_list<int> caught, int fd);
    ~SignalWake();
    SignalWake(const SignalWake&) = delete;
    SignalWake& operator=(const SignalWake&) = delete;

    // True once one of the signals came.
    bool signalled() const;

  private:
    std::vector<int> signals_;
    std::vector<struct sigaction> previous_;
};

}  // namespace vantrell
