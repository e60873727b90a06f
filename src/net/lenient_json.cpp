#include "net/lenient_json.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "base/app_error.h"

namespace terrace::lenient_json {

using nlohmann::json;

namespace {

enum class Repeats { Refuse, List };

// Builds the document from the parser's events. Only the chain of open containers is kept as
// pointers: a container is changed only while it is the innermost open one, so the pointers stay
// valid. Each open container remembers just the member name or index it sits under; the
// location text is put together only when a message needs it, so the work stays linear in the
// size of the text. Opening a container deeper than kMaxDepth, or going over the reader's bounds,
// stops the parse before the value grows any further.
template <class Json>
class BoundedBuilder : public nlohmann::json_sax<Json> {
public:
    using Base = nlohmann::json_sax<Json>;
    using typename Base::number_float_t;
    using typename Base::number_integer_t;
    using typename Base::number_unsigned_t;
    using typename Base::string_t;
    using typename Base::binary_t;

    BoundedBuilder(Repeats repeats, std::vector<RepeatedKey>* repeated, const Bounds& bounds)
        : m_repeats(repeats), m_repeated(repeated), m_bounds(bounds)
    {
    }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override
    {
        if (utf8_length(value) > m_bounds.max_text_chars)
            return refuse(Fault::TooLarge,
                          "文本超过 " + std::to_string(m_bounds.max_text_chars) + " 个字符（位于 " + next_place() + "）");
        return add(std::move(value));
    }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        Open& top = m_open.back();
        if (utf8_length(name) > m_bounds.max_text_chars)
            return refuse(Fault::TooLarge,
                          "键名超过 " + std::to_string(m_bounds.max_text_chars) + " 个字符（位于 " + location() + "）");
        // A member given again replaces the earlier one and does not count twice, so members are
        // counted here, where a new one is told from a repeat.
        Json* existing = nullptr;
        if constexpr (kOrdered) {
            // The ordered object is a plain vector: finding a key in it walks every member, which
            // made reading an object of n members cost n * n. The member goes in first, then its
            // position is looked up by hash; a repeat is taken out again.
            auto& members = top.value->template get_ref<typename Json::object_t&>();
            members.emplace_back(name, nullptr);
            const auto [found, added] = top.positions->insert(members.size() - 1);
            if (added) {
                if (members.size() > m_bounds.max_items)
                    return refuse_too_many();
                m_member = &members.back().second;
            } else {
                members.pop_back();
                existing = &(members.begin() + static_cast<std::ptrdiff_t>(*found))->second;
            }
        } else {
            auto found = top.value->find(name);
            existing = found == top.value->end() ? nullptr : &*found;
        }
        if (existing) {
            if (m_repeats == Repeats::Refuse)
                return refuse(Fault::RepeatedKey, "重复的键 \"" + name + "\"（位于 " + location() + "）");
            if (m_repeated)
                m_repeated->push_back({segments(), name});
            m_member = existing;
        } else if constexpr (!kOrdered) {
            if (top.value->size() >= m_bounds.max_items)
                return refuse_too_many();
            m_member = &(*top.value)[name];
        }
        m_key = name;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        m_error = error.what();
        return false;
    }

    Json& root() { return m_root; }
    const std::string& error() const { return m_error; }
    Fault fault() const { return m_fault; }

private:
    static constexpr bool kOrdered = std::is_same_v<Json, nlohmann::ordered_json>;

    // The positions of an ordered object's members, hashed and compared by the member's name, so
    // that the index holds no copy of any name.
    struct ByMemberName {
        const typename Json::object_t* members;
        const string_t& name(std::size_t position) const
        {
            return (members->begin() + static_cast<std::ptrdiff_t>(position))->first;
        }
        std::size_t operator()(std::size_t position) const { return std::hash<string_t>{}(name(position)); }
        bool operator()(std::size_t a, std::size_t b) const { return name(a) == name(b); }
    };
    using Positions = std::unordered_set<std::size_t, ByMemberName, ByMemberName>;

    struct Open {
        Json* value;
        // Where the container sits in its parent: a member name, or an index when `in_array`.
        std::string key;
        std::size_t index = 0;
        bool in_array = false;
        // Ordered objects only, while they are open.
        std::unique_ptr<Positions> positions;
    };

    // The place of the innermost open container, e.g. $.matches[3].score.
    std::string location() const
    {
        std::string text = "$";
        for (std::size_t level = 1; level < m_open.size(); ++level) {
            const Open& open = m_open[level];
            text += open.in_array ? "[" + std::to_string(open.index) + "]" : "." + open.key;
        }
        return text;
    }

    std::vector<std::string> segments() const
    {
        std::vector<std::string> names;
        for (std::size_t level = 1; level < m_open.size(); ++level)
            names.push_back(m_open[level].in_array ? std::to_string(m_open[level].index) : m_open[level].key);
        return names;
    }

    // Places a value in the innermost open container (or as the root), returns where it went and
    // fills `where` with its place in that container.
    Json* place(Json value, Open* where)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Open& top = m_open.back();
        if (top.value->is_array()) {
            if (where) {
                where->in_array = true;
                where->index = top.value->size();
            }
            top.value->push_back(std::move(value));
            return &top.value->back();
        }
        if (where)
            where->key = m_key;
        *m_member = std::move(value);
        return m_member;
    }

    // The place the next value will take, e.g. $.matches[3] or $.matches[3].team1.
    std::string next_place() const
    {
        if (m_open.empty())
            return "$";
        const Open& top = m_open.back();
        if (top.value->is_array())
            return location() + "[" + std::to_string(top.value->size()) + "]";
        return location() + "." + m_key;
    }

    bool refuse(Fault fault, std::string text)
    {
        m_fault = fault;
        m_error = std::move(text);
        return false;
    }

    bool refuse_too_many()
    {
        const char* what = m_open.back().value->is_array() ? "数组元素超过 " : "对象成员超过 ";
        return refuse(Fault::TooLarge, what + std::to_string(m_bounds.max_items) + " 个（位于 " + location() + "）");
    }

    // Whether the innermost open container may take one more value: an array counts its elements
    // here, an object its members when their names arrive.
    bool room_for_one_more() const
    {
        return m_open.empty() || !m_open.back().value->is_array() || m_open.back().value->size() < m_bounds.max_items;
    }

    bool add(Json value)
    {
        if (!room_for_one_more())
            return refuse_too_many();
        place(std::move(value), nullptr);
        return true;
    }

    bool open(Json container)
    {
        if (!room_for_one_more())
            return refuse_too_many();
        if (m_open.size() >= kMaxDepth)
            return refuse(Fault::TooDeep, "嵌套超过 " + std::to_string(kMaxDepth) + " 层（位于 " + location() + "）");
        Open opened{nullptr};
        opened.value = place(std::move(container), &opened);
        if constexpr (kOrdered) {
            if (opened.value->is_object()) {
                const ByMemberName by_name{&opened.value->template get_ref<const typename Json::object_t&>()};
                opened.positions = std::make_unique<Positions>(0, by_name, by_name);
            }
        }
        m_open.push_back(std::move(opened));
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Repeats m_repeats;
    std::vector<RepeatedKey>* m_repeated;
    Bounds m_bounds;
    Json m_root;
    std::vector<Open> m_open;
    string_t m_key;
    Json* m_member = nullptr;
    std::string m_error;
    Fault m_fault = Fault::Syntax;
};

template <class Json>
Json parse_with(std::string_view text, Repeats repeats, std::vector<RepeatedKey>* repeated, const Bounds& bounds = {},
                Fault* fault = nullptr)
{
    BoundedBuilder<Json> builder(repeats, repeated, bounds);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
    if (!ok) {
        if (fault)
            *fault = builder.fault();
        throw AppError::json(valid_utf8(builder.error()));
    }
    return std::move(builder.root());
}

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

json parse_strict(std::string_view text, const Bounds& bounds, Fault* fault)
{
    return parse_with<json>(text, Repeats::Refuse, nullptr, bounds, fault);
}

json parse_bounded(std::string_view text, std::vector<RepeatedKey>* repeated)
{
    return parse_with<json>(text, Repeats::List, repeated);
}

nlohmann::ordered_json parse_bounded_ordered(std::string_view text)
{
    return parse_with<nlohmann::ordered_json>(text, Repeats::List, nullptr);
}

std::size_t depth_of(const nlohmann::ordered_json& value)
{
    // Depth-first over an explicit stack of (container, depth) pairs.
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto& element : *current)
            pending.emplace_back(&element, depth + 1);
    }
    return deepest;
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

std::size_t utf8_length(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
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
