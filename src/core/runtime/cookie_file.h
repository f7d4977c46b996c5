#pragma once

#include <stdexcept>
#include <string>

namespace vantrell {

// A cookie file that must not be used; the text says why and what to do.
class UnsafeCookieFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The session cookie text of file ("-": standard input), without trailing line breaks and
// spaces. The session is a secret: the file is opened once, never through a symbolic link,
// and what was opened is checked before it is read: a regular file, owned by this user or by
// root, with no right for its group or other users. Otherwise throws UnsafeCookieFile; throws
// std::runtime_error when the file cannot be read.
std::string readCookieFile(const std::string& file);

}  // namespace vantrell
