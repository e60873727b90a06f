#pragma once
// The one error type of every command and background task, and the error object the page receives.

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace terrace {

enum class ErrorKind { Io, Database, Json, NotFound, InvalidInput, AiNotConfigured, Custom };

// Bodies throw AppError; the dispatcher turns it into a CommandError for the page and background
// tasks log its message(). The carried detail is the library's or the raising code's own text.
class AppError : public std::exception {
public:
    static AppError io(std::string detail) { return {ErrorKind::Io, std::move(detail)}; }
    static AppError database(std::string detail) { return {ErrorKind::Database, std::move(detail)}; }
    static AppError json(std::string detail) { return {ErrorKind::Json, std::move(detail)}; }
    static AppError not_found(std::string detail) { return {ErrorKind::NotFound, std::move(detail)}; }
    static AppError invalid_input(std::string detail) { return {ErrorKind::InvalidInput, std::move(detail)}; }
    static AppError ai_not_configured() { return {ErrorKind::AiNotConfigured, {}}; }
    static AppError custom(std::string text) { return {ErrorKind::Custom, std::move(text)}; }

    ErrorKind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }
    // The wire code, e.g. "NOT_FOUND".
    const char* code() const;
    // The display text, e.g. "未找到: 配置项 'x' 不存在".
    const std::string& message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    AppError(ErrorKind kind, std::string detail);

    ErrorKind m_kind;
    std::string m_detail;
    std::string m_message;
};

// The error object a failing command hands to the page: {"code", "message"} in that order.
// A body may also throw one directly when its text carries no variant prefix.
struct CommandError : std::exception {
    std::string code;
    std::string message;

    CommandError(std::string code_, std::string message_) : code(std::move(code_)), message(std::move(message_)) {}
    static CommandError from(const AppError& error) { return {error.code(), error.message()}; }
    nlohmann::ordered_json to_json() const { return {{"code", code}, {"message", message}}; }
    const char* what() const noexcept override { return message.c_str(); }
};

inline const char* kPoisonedLockText = "poisoned lock: another task failed inside";

} // namespace terrace
