#include "net/lenient_json.h"

#include <limits>

#include "base/app_error.h"

namespace terrace::lenient_json {

using nlohmann::json;

namespace {

// Builds the document from the parser's events and stops at the first key that the open object
// already holds. Only the chain of open containers is kept as pointers: a container is changed
// only while it is the innermost open one, so the pointers stay valid.
class StrictBuilder : public nlohmann::json_sax<json> {
public:
    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        Open& top = m_open.back();
        if (top.value->contains(name)) {
            m_error = "重复的键 \"" + name + "\"（位于 " + top.path + "）";
            return false;
        }
        m_key = name;
        m_member = &(*top.value)[name];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        m_error = error.what();
        return false;
    }

    json& root() { return m_root; }
    const std::string& error() const { return m_error; }

private:
    struct Open {
        json* value;
        std::string path;
    };

    // Places a value in the innermost open container (or as the root) and returns where it went.
    json* place(json value, std::string* path)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            *path = "$";
            return &m_root;
        }
        Open& top = m_open.back();
        if (top.value->is_array()) {
            *path = top.path + "[" + std::to_string(top.value->size()) + "]";
            top.value->push_back(std::move(value));
            return &top.value->back();
        }
        *path = top.path + "." + m_key;
        *m_member = std::move(value);
        return m_member;
    }

    bool add(json value)
    {
        std::string path;
        place(std::move(value), &path);
        return true;
    }

    bool open(json container)
    {
        std::string path;
        json* placed = place(std::move(container), &path);
        m_open.push_back({placed, std::move(path)});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    json m_root;
    std::vector<Open> m_open;
    std::string m_key;
    json* m_member = nullptr;
    std::string m_error;
};

const char* type_word(const json& value)
{
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "布尔值";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "整数";
    case json::value_t::number_float: return "浮点数";
    case json::value_t::string: return "文本";
    case json::value_t::array: return "数组";
    case json::value_t::object: return "对象";
    default: return "未知值";
    }
}

// The length of the valid UTF-8 sequence starting at `i`, or 0 when it is not one.
std::size_t utf8_sequence(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

json parse_strict(std::string_view text)
{
    StrictBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    if (!ok)
        throw AppError::json(valid_utf8(builder.error()));
    return std::move(builder.root());
}

std::optional<std::int64_t> as_int64(const json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::string valid_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_sequence(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void reject_type(const json& value, const std::string& path, const char* expected)
{
    std::string shown = type_word(value);
    if (value.is_number() || value.is_boolean())
        shown += " " + value.dump();
    throw AppError::json(path + " 类型错误：应为" + expected + "，实际为" + shown);
}

Record::Record(const json& value, std::initializer_list<const char*> fields, std::size_t required, std::string path)
    : m_value(value), m_fields(fields), m_path(std::move(path))
{
    if (value.is_object())
        return;
    if (!value.is_array())
        reject_type(value, m_path, "对象或数组");
    if (value.size() < required || value.size() > m_fields.size())
        throw AppError::json(m_path + " 的数组形式应有 " + std::to_string(required) + " 到 " +
                             std::to_string(m_fields.size()) + " 个元素，实际为 " + std::to_string(value.size()));
}

const json* Record::get(std::size_t index) const
{
    const json* found = nullptr;
    if (m_value.is_object()) {
        auto it = m_value.find(m_fields[index]);
        if (it != m_value.end())
            found = &*it;
    } else if (index < m_value.size()) {
        found = &m_value[index];
    }
    return found && !found->is_null() ? found : nullptr;
}

std::string Record::path(std::size_t index) const
{
    if (m_value.is_array())
        return m_path + "[" + std::to_string(index) + "]";
    return m_path + "." + m_fields[index];
}

std::optional<std::string> Record::text(std::size_t index) const
{
    const json* found = get(index);
    if (!found)
        return std::nullopt;
    if (!found->is_string())
        reject_type(*found, path(index), "文本");
    return found->get<std::string>();
}

std::optional<std::int64_t> Record::integer(std::size_t index) const
{
    const json* found = get(index);
    if (!found)
        return std::nullopt;
    auto number = as_int64(*found);
    if (!number)
        reject_type(*found, path(index), "整数");
    return number;
}

const json* Record::list(std::size_t index) const
{
    const json* found = get(index);
    if (found && !found->is_array())
        reject_type(*found, path(index), "数组");
    return found;
}

const json* Record::record(std::size_t index) const
{
    const json* found = get(index);
    if (found && !found->is_object() && !found->is_array())
        reject_type(*found, path(index), "对象或数组");
    return found;
}

std::int64_t integer_element(const json& value, const std::string& path)
{
    auto number = as_int64(value);
    if (!number)
        reject_type(value, path, "整数");
    return *number;
}

} // namespace terrace::lenient_json
