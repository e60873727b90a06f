/*
 * Gives an error its two outward forms: a display text, composed once at construction, and a fixed
 * wire code, looked up at each call. Both depend on the kind alone, apart from the detail joined
 * to the text.
 */
#include "base/app_error.h"

namespace terrace {

namespace {

std::string display_text(ErrorKind kind, const std::string& detail)
{
    switch (kind) {
    case ErrorKind::Io: return "IO 错误: " + detail;
    case ErrorKind::Database: return "数据库错误: " + detail;
    case ErrorKind::Json: return "JSON 解析错误: " + detail;
    case ErrorKind::NotFound: return "未找到: " + detail;
    case ErrorKind::InvalidInput: return "参数无效: " + detail;
    case ErrorKind::AiNotConfigured: return "尚未配置 AI 模型，请先在「AI 分析」页配置模型与 API Key";
    case ErrorKind::Custom: return detail;
    }
    return detail;
}

} // namespace

// Members are initialised in their declared order, so the text must be built from m_detail: by
// then the parameter has been moved from.
AppError::AppError(ErrorKind kind, std::string detail)
    : m_kind(kind), m_detail(std::move(detail)), m_message(display_text(m_kind, m_detail))
{
}

const char* AppError::code() const
{
    switch (m_kind) {
    case ErrorKind::Io: return "IO_ERROR";
    case ErrorKind::Database: return "DATABASE_ERROR";
    case ErrorKind::Json: return "JSON_ERROR";
    case ErrorKind::NotFound: return "NOT_FOUND";
    case ErrorKind::InvalidInput: return "INVALID_INPUT";
    case ErrorKind::AiNotConfigured: return "AI_NOT_CONFIGURED";
    case ErrorKind::Custom: return "INTERNAL";
    }
    return "INTERNAL";
}

} // namespace terrace
