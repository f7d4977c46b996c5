#pragma once

#include <mutex>
#include <utility>

namespace vantrell {

// A value that one thread replaces whole while others read copies of it.
template <class T>
class Guarded {
  public:
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace vantrell
