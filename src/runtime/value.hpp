#pragma once
// The dynamic record type shared by server answers, bus messages, share posts
// and room-server records: text, numbers, flags, lists and nested records.

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class Value;

class Record;

using List = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

/// A point in time as milliseconds since the epoch.
struct Date {
    double ms = 0;
    bool operator==(const Date& o) const { return ms == o.ms || (std::isnan(ms) && std::isnan(o.ms)); }
};

struct Undefined {
    bool operator==(const Undefined&) const { return true; }
};
struct Null {
    bool operator==(const Null&) const { return true; }
};

/// One dynamic value. Int is the 32-bit integer kind; Number the 64-bit real kind.
class Value {
public:
    using Storage = std::variant<Undefined, Null, bool, std::int32_t, double, std::string, std::shared_ptr<List>,
                                 std::shared_ptr<Record>, Date, std::shared_ptr<Bytes>>;

    Value() = default;
    Value(Null) : v_(Null{}) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int32_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    /// Text copied straight into the value (a decoder's view into its input).
    explicit Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
    Value(List l);
    Value(Record r);
    /// A record built in place on the heap, as decoders do; never null.
    explicit Value(std::shared_ptr<Record> r) : v_(std::move(r)) {}
    Value(Date d) : v_(d) {}
    Value(Bytes b) : v_(std::make_shared<Bytes>(std::move(b))) {}

    bool is_undefined() const { return std::holds_alternative<Undefined>(v_); }
    bool is_null() const { return std::holds_alternative<Null>(v_); }
    /// Undefined or null: the "missing" values.
    bool is_nullish() const { return is_undefined() || is_null(); }
    bool is_bool() const { return std::holds_alternative<bool>(v_); }
    bool is_int() const { return std::holds_alternative<std::int32_t>(v_); }
    bool is_double() const { return std::holds_alternative<double>(v_); }
    bool is_number() const { return is_int() || is_double(); }
    bool is_string() const { return std::holds_alternative<std::string>(v_); }
    bool is_list() const { return std::holds_alternative<std::shared_ptr<List>>(v_); }
    bool is_record() const { return std::holds_alternative<std::shared_ptr<Record>>(v_); }
    bool is_date() const { return std::holds_alternative<Date>(v_); }
    bool is_bytes() const { return std::holds_alternative<std::shared_ptr<Bytes>>(v_); }

    bool as_bool() const { return std::get<bool>(v_); }
    std::int32_t as_int() const { return std::get<std::int32_t>(v_); }
    double as_double() const { return std::get<double>(v_); }
    const std::string& as_string() const { return std::get<std::string>(v_); }
    const List& as_list() const { return *std::get<std::shared_ptr<List>>(v_); }
    List& as_list() { return *std::get<std::shared_ptr<List>>(v_); }
    const Record& as_record() const { return *std::get<std::shared_ptr<Record>>(v_); }
    Record& as_record() { return *std::get<std::shared_ptr<Record>>(v_); }
    Date as_date() const { return std::get<Date>(v_); }
    const Bytes& as_bytes() const { return *std::get<std::shared_ptr<Bytes>>(v_); }

    /// Field of a record value; undefined for any other kind or a missing key.
    const Value& operator[](const std::string& key) const;

    const Storage& storage() const { return v_; }

    /// Deep equality; Int and Number compare equal when they hold the same number.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    Storage v_;
};

/// Ordered string-keyed record. Keeps insertion order (requests list their fields in order)
/// and an optional class name for typed objects.
class Record {
public:
    using Field = std::pair<std::string, Value>;

    Record() = default;
    Record(std::initializer_list<Field> fields);
    Record(const Record& other);
    Record(Record&&) noexcept = default;
    Record& operator=(const Record& other);
    Record& operator=(Record&&) noexcept = default;
    ~Record() = default;

    /// The value under `key`, or undefined when absent.
    const Value& get(const std::string& key) const;
    /// True when `key` is present (even if its value is undefined).
    bool has(const std::string& key) const;
    /// Sets `key`, keeping its place when it already exists.
    Record& set(const std::string& key, Value v);
    Record& set(std::string&& key, Value v);
    /// Removes `key` if present.
    void erase(const std::string& key);
    /// Makes room for `n` fields in all, so that setting that many allocates once.
    void reserve(std::size_t n) { fields_.reserve(n); }
    /// Replaces all fields with `fields`, as if each were set in turn (a repeated key keeps
    /// its first place and its last value), taking their room as it is.
    void assign(std::vector<Field> fields);
    /// As assign(), for fields whose keys the caller knows to be all different (a decoder's
    /// rows that share one checked list of names), so they are not compared again.
    void assign_distinct(std::vector<Field> fields);

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }

    /// Class name of a typed object; empty for an anonymous record.
    std::string class_name;

    bool operator==(const Record& other) const;

private:
    /// Where `key` sits in fields_, or fields_.size().
    std::size_t find(const std::string& key) const;
    template <class Key>
    Record& put(Key&& key, Value&& v);

    using Index = std::unordered_map<std::string, std::size_t>;
    /// The key index if it is in use.
    Index* index() const { return index_ && !index_->empty() ? index_.get() : nullptr; }
    /// The key index, made empty and ready to fill.
    Index& freshIndex();
    /// Indexes every field anew.
    void indexAll();

    std::vector<Field> fields_;
    /// Key positions, kept once a record is large enough that scanning would cost (a request
    /// may carry tens of thousands of keys). Behind a pointer: most records are small, and a
    /// map held inline would double the size of every one.
    std::unique_ptr<Index> index_;
};

inline Value::Value(List l) : v_(std::make_shared<List>(std::move(l))) {}
inline Value::Value(Record r) : v_(std::make_shared<Record>(std::move(r))) {}

/// Converts to a 32-bit integer: numbers lose their fraction (and wrap like a 32-bit store),
/// numeric text is parsed, anything else (non-numeric text, missing, NaN) gives 0.
std::int32_t to_int(const Value& v);

/// Converts to a 64-bit integer (coin balances): numbers lose their fraction and are held to
/// the range a double counts exactly (±2^53), numeric text is parsed, anything else gives 0.
std::int64_t to_int64(const Value& v);

/// Decimal text of `n` with its digits grouped in threes by commas ("1,234,567", "-5,000").
std::string grouped_digits(std::int64_t n);

/// Converts to a real: numbers as they are, numeric text parsed, missing or non-numeric gives NaN.
double to_real(const Value& v);

/// Text form of a value: integers without a fraction, reals in their shortest exact form,
/// "true"/"false", "null", "undefined"; records and lists in a short debug form.
std::string to_text(const Value& v);

/// Whether a `message` value matches an expected text. Numbers are turned into text first,
/// so the number 1 matches "1"; text compares exactly, case included.
bool message_is(const Value& message, const std::string& expected);

/// The text form of a real as a script runtime prints it (1 -> "1", 0.5 -> "0.5", NaN -> "NaN").
std::string number_text(double d);

/// Writes to_text(v) (so test failures show values readably).
std::ostream& operator<<(std::ostream& out, const Value& v);

/// Parses decimal text (leading and trailing white space allowed). Empty or malformed gives NaN.
double parse_number(const std::string& s);

}  // namespace rt
