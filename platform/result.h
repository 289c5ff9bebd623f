// Errors as values: a Result holds either a value or an Error that the
// caller must look at. Nothing in the program throws across a module edge.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/values/file_code.h"

namespace tk {

struct Error {
  FileCode code = FileCode::None;  // the file-service code where one applies
  std::string text;                // what went wrong, in words for a message
};

// An Error carrying a file code: the code and its text.
inline Error fileError(FileCode code) { return Error{code, std::string(fileCodeText(code))}; }

// The file code an Error carries; 5 (Access Denied) for one that carries
// none (a refusal without a code).
inline FileCode fileCodeOf(const Error& error) {
  return error.code == FileCode::None ? FileCode::AccessDenied : error.code;
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// A result with no value: success, or an Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : failed_(true), error_(std::move(error)) {}
  static Status success() { return Status(); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }

 private:
  bool failed_ = false;
  Error error_;
};

}  // namespace tk
