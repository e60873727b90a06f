#pragma once
// Reading JSON documents fetched from outside services. The whole body is parsed strictly first
// (no trailing data, valid UTF-8, no key repeated inside one object); records are then read
// leniently: a missing key or null means "none", keys a record does not name are ignored, a value
// of the wrong type rejects the whole document, and a record may also come as a positional array
// of its values in declared order. Every rejection throws AppError::json whose detail names the
// place in the document. Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace terrace::lenient_json {

// The deepest nesting of arrays and objects any reader accepts. No document this system reads
// comes near it; the limit keeps hostile input from making memory or recursion grow with depth
// (copying and printing a value recurse once per level).
inline constexpr std::size_t kMaxDepth = 64;

// The sizes a reader allows in one document, beyond the nesting limit. They are checked while the
// text is parsed, so an oversized list is refused at its first element too many instead of being
// built whole first. Each reader chooses its own from the real documents, with a wide margin.
struct Bounds {
    // Elements of any one array, and members of any one object.
    std::size_t max_items = std::numeric_limits<std::size_t>::max();
    // Characters (not bytes) of any one text value or member name.
    std::size_t max_text_chars = std::numeric_limits<std::size_t>::max();
};

// What made a parse refuse a text: the JSON syntax itself, or one of the reader's own limits.
enum class Fault { Syntax, RepeatedKey, TooDeep, TooLarge };

// Parses one JSON value. Besides the usual syntax rules, a key given twice in the same object
// rejects the document (the stock parser silently keeps the last one), and so do nesting deeper
// than kMaxDepth and anything over `bounds`; the value is never built past the first excess.
// Throws AppError::json, whose detail names the limit and the place, having set `*fault` (when
// given) to what was wrong.
nlohmann::json parse_strict(std::string_view text, const Bounds& bounds = {}, Fault* fault = nullptr);

// A key given again in an object: the chain of member names and array indices from the root to
// the object, and the key.
struct RepeatedKey {
    std::vector<std::string> container;
    std::string key;
};

// Parses one JSON value, refusing nesting deeper than kMaxDepth as parse_strict does. Repeated
// keys do not reject the text here: the last one wins, as with the stock parser, and each repeat
// is listed in `repeated` for a caller to judge where it matters. Throws AppError::json.
nlohmann::json parse_bounded(std::string_view text, std::vector<RepeatedKey>* repeated = nullptr);
// The same, keeping members in the order they were written.
nlohmann::ordered_json parse_bounded_ordered(std::string_view text);

// The deepest nesting of arrays and objects in a value (a scalar is 0, [] is 1). Iterative, so it
// is safe on a value of any depth.
std::size_t depth_of(const nlohmann::ordered_json& value);

// A whole number within the signed 64-bit range written without fraction or exponent; 1.0, 1e2,
// "1" and 9223372036854775808 are not.
std::optional<std::int64_t> as_int64(const nlohmann::json& value);

// The number of characters of a UTF-8 text (bytes that do not continue a character).
std::size_t utf8_length(std::string_view text);

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD, so that a reader's message
// quoting a hostile body can travel in an event or an answer.
std::string valid_utf8(std::string_view text);

// One record of a document, in object or positional form. The field names are the record's
// declared fields in order; in positional form the array must hold at least `required` and at
// most fields.size() elements. Readers return nothing for a missing or null field and throw
// AppError::json for a value of another type.
class Record {
public:
    Record(const nlohmann::json& value, std::initializer_list<const char*> fields, std::size_t required,
           std::string path);

    // The raw value of field `index`; nullptr when missing or null.
    const nlohmann::json* get(std::size_t index) const;
    std::optional<std::string> text(std::size_t index) const;
    std::optional<std::int64_t> integer(std::size_t index) const;
    // A list field; nullptr when missing or null. Its elements are read with the element readers.
    const nlohmann::json* list(std::size_t index) const;
    // A nested record (an object or an array); nullptr when missing or null.
    const nlohmann::json* record(std::size_t index) const;

    // The place of a field in the document, for messages and nested records, e.g. $.matches[3].num.
    std::string path(std::size_t index) const;

private:
    const nlohmann::json& m_value;
    std::vector<const char*> m_fields;
    std::string m_path;
};

// An element of a list of integers: null is not "none" here but a value of the wrong type.
// (Elements that are records are read with Record, which refuses null the same way.)
std::int64_t integer_element(const nlohmann::json& value, const std::string& path);

// Throws the wrong-type rejection for the value at `path`.
[[noreturn]] void reject_type(const nlohmann::json& value, const std::string& path, const char* expected);

} // namespace terrace::lenient_json
