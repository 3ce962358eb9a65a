#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace Spreadsheet {

// The outcome of an operation that can fail: nothing, or an error with a
// description that a caller can show to the user.
class [[nodiscard]] Status {
  public:
    Status() = default;
    static Status failure(QString description) { return Status(std::move(description)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

  private:
    explicit Status(QString description) : failed_(true), error_(std::move(description)) {}
    bool failed_ = false;
    QString error_;
};

// A value, or the error that kept it from being made.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failed) : error_(failed.error()) {}
    static Result failure(QString description) { return Result(Status::failure(std::move(description))); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }
    Status status() const { return ok() ? Status() : Status::failure(error_); }

    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }

  private:
    std::optional<T> value_;
    QString error_;
};

}  // namespace Spreadsheet
