// Exception classes of the class-library layer. Every failure the program
// reports travels as one of these; what() is the exact text shown to the user.
#pragma once

#include <exception>
#include <string>
#include <utility>

// Root of every error the program raises itself. It keeps its message in a
// plain string: the standard error classes would bring a second string
// implementation of the runtime's into the program.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// A stream delivered fewer bytes than an exact read asked for.
class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError("Stream read error") {}
  explicit EReadError(const std::string& message) : EStreamError(message) {}
};

// A stream took fewer bytes than an exact write handed it.
class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError("Stream write error") {}
  explicit EWriteError(const std::string& message) : EStreamError(message) {}
};

// An existing file could not be opened.
class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& path)
      : EStreamError("Cannot open file " + path) {}
};

// A file could not be created (or emptied).
class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(const std::string& path)
      : EStreamError("Cannot create file " + path) {}
};

// A text is not a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A folder could not be made at all (an empty path).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// A registry value could not be written.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// Raises E(argument). The program's many error sites call this instead of
// each carrying a throw expression, whose allocation, construction and
// cleanup would otherwise be repeated at every one; out of line, so that
// the optimiser does not put them back.
template <typename E>
[[noreturn, gnu::noinline]] void Throw(std::string argument) {
  throw E(std::move(argument));
}
