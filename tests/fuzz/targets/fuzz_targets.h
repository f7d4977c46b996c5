#pragma once

#include <cstddef>
#include <cstdint>

// One entry per parser of outside input. Each takes arbitrary bytes, must never crash, leak or
// trip a sanitizer, and aborts when a property of its parser does not hold. The fuzzers
// (libFuzzer) and the regression suite (the inputs kept under tests/fixtures/fuzz) call them.
namespace vantrell::fuzz {

// First byte: the task (low bits, modulo the nine parsed tasks) and, in bit 7, whether the rest
// is decoded from GB18030 as the workers do for the HTML tasks. The record of a successful
// parse is handed to the task's processor.
int runAnswerParser(const std::uint8_t* data, std::size_t size);
// getSubstr on three pieces cut at NUL bytes; getInt, getIntPlain, toNumber on the whole.
int runTextOps(const std::uint8_t* data, std::size_t size);
int runIp2Int(const std::uint8_t* data, std::size_t size);
int runManifest(const std::uint8_t* data, std::size_t size);
// The input up to its first NUL as config.ini, the rest as a value written to it: the value
// never adds or changes another key, and reads back as written.
int runSettings(const std::uint8_t* data, std::size_t size);
int runEntryName(const std::uint8_t* data, std::size_t size);
int runSizeText(const std::uint8_t* data, std::size_t size);
// The input as a release archive, extracted over a small installation: nothing outside it
// changes, and a refused archive leaves it as it was.
int runExtract(const std::uint8_t* data, std::size_t size);
// base64 decoding, and the input as a manifest, which no outside bytes get signed.
int runReleaseVerify(const std::uint8_t* data, std::size_t size);
// First byte: the Content-Type's charset; the rest: an IP-location answer, decoded to UTF-8
// and its place name taken.
int runIpLocation(const std::uint8_t* data, std::size_t size);
// An SMS gateway answer: success only with the success text; the log reason echoes nothing
// but the error number.
int runSmsAnswer(const std::uint8_t* data, std::size_t size);
// The cookie text: the session test and the masked text for the log, which shows no value.
int runCookie(const std::uint8_t* data, std::size_t size);

}  // namespace vantrell::fuzz
