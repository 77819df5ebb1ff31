#include "runtime/value.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace rt {

namespace {
const Value kUndefined{};
}

Record::Record(std::initializer_list<Field> fields) {
    for (const auto& f : fields) set(f.first, f.second);
}

Record::Record(const Record& other)
    : class_name(other.class_name),
      fields_(other.fields_),
      index_(other.index() ? std::make_unique<Index>(*other.index_) : nullptr) {}

Record& Record::operator=(const Record& other) {
    if (this != &other) *this = Record(other);
    return *this;
}

namespace {
constexpr std::size_t kIndexFrom = 16;
}

Record::Index& Record::freshIndex() {
    if (!index_) index_ = std::make_unique<Index>();
    index_->clear();
    return *index_;
}

void Record::indexAll() {
    Index& fresh = freshIndex();
    for (std::size_t k = 0; k < fields_.size(); ++k) fresh.emplace(fields_[k].first, k);
}

std::size_t Record::find(const std::string& key) const {
    if (const Index* in = index()) {
        auto it = in->find(key);
        return it == in->end() ? fields_.size() : it->second;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].first == key) return i;
    return fields_.size();
}

const Value& Record::get(const std::string& key) const {
    std::size_t i = find(key);
    return i < fields_.size() ? fields_[i].second : kUndefined;
}

bool Record::has(const std::string& key) const {
    return find(key) < fields_.size();
}

Record& Record::set(const std::string& key, Value v) {
    return put(key, std::move(v));
}

Record& Record::set(std::string&& key, Value v) {
    return put(std::move(key), std::move(v));
}

template <class Key>
Record& Record::put(Key&& key, Value&& v) {
    std::size_t i = find(key);
    if (i < fields_.size()) {
        fields_[i].second = std::move(v);
        return *this;
    }
    fields_.emplace_back(std::forward<Key>(key), std::move(v));
    if (Index* in = index()) {
        in->emplace(fields_.back().first, i);
    } else if (fields_.size() >= kIndexFrom) {
        indexAll();
    }
    return *this;
}

void Record::assign(std::vector<Field> fields) {
    fields_.clear();
    if (index_) index_->clear();
    bool repeats = false;
    if (fields.size() < kIndexFrom) {
        for (std::size_t i = 1; i < fields.size() && !repeats; ++i)
            for (std::size_t k = 0; k < i && !repeats; ++k) repeats = fields[k].first == fields[i].first;
    } else {
        Index& fresh = freshIndex();
        for (std::size_t i = 0; i < fields.size() && !repeats; ++i)
            repeats = !fresh.emplace(fields[i].first, i).second;
    }
    if (!repeats) {
        fields_ = std::move(fields);
        return;
    }
    if (index_) index_->clear();
    for (auto& [key, v] : fields) put(std::move(key), std::move(v));
}

void Record::assign_distinct(std::vector<Field> fields) {
    fields_ = std::move(fields);
    if (fields_.size() < kIndexFrom) {
        if (index_) index_->clear();
        return;
    }
    indexAll();
}

void Record::erase(const std::string& key) {
    std::size_t i = find(key);
    if (i == fields_.size()) return;
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(i));
    Index* in = index();
    if (!in) return;
    in->erase(key);
    for (auto& [k, at] : *in)
        if (at > i) --at;
}

bool Record::operator==(const Record& other) const {
    return class_name == other.class_name && fields_ == other.fields_;
}

const Value& Value::operator[](const std::string& key) const {
    if (!is_record()) return kUndefined;
    return as_record().get(key);
}

bool Value::operator==(const Value& other) const {
    if (is_number() && other.is_number()) {
        if (is_int() && other.is_int()) return as_int() == other.as_int();
        return to_real(*this) == to_real(other);
    }
    if (v_.index() != other.v_.index()) return false;
    if (is_list()) return as_list() == other.as_list();
    if (is_record()) return as_record() == other.as_record();
    if (is_bytes()) return as_bytes() == other.as_bytes();
    return v_ == other.v_;
}

double parse_number(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    if (b == e) return std::numeric_limits<double>::quiet_NaN();
    const char* first = s.data() + b;
    const char* last = s.data() + e;
    if (*first == '+') ++first;
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d);
    if (ec != std::errc() || ptr != last) return std::numeric_limits<double>::quiet_NaN();
    return d;
}

std::int32_t to_int(const Value& v) {
    double d;
    if (v.is_int()) return v.as_int();
    if (v.is_double())
        d = v.as_double();
    else if (v.is_string())
        d = parse_number(v.as_string());
    else if (v.is_bool())
        return v.as_bool() ? 1 : 0;
    else
        return 0;
    if (!std::isfinite(d)) return 0;
    // A 32-bit store keeps the low 32 bits of the truncated value.
    double t = std::trunc(d);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    auto u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

std::int64_t to_int64(const Value& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_bool()) return v.as_bool() ? 1 : 0;
    double d = v.is_number() || v.is_string() ? to_real(v) : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(d)) return 0;
    constexpr double kExact = 9007199254740992.0;  // 2^53
    return static_cast<std::int64_t>(std::clamp(std::trunc(d), -kExact, kExact));
}

std::string grouped_digits(std::int64_t n) {
    std::string digits = std::to_string(n);
    std::size_t first = digits[0] == '-' ? 1 : 0;
    for (std::size_t at = digits.size(); at > first + 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

double to_real(const Value& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_double()) return v.as_double();
    if (v.is_string()) return parse_number(v.as_string());
    if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
    return std::numeric_limits<double>::quiet_NaN();
}

std::string number_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, ptr);
}

std::string to_text(const Value& v) {
    if (v.is_undefined()) return "undefined";
    if (v.is_null()) return "null";
    if (v.is_bool()) return v.as_bool() ? "true" : "false";
    if (v.is_int()) return std::to_string(v.as_int());
    if (v.is_double()) return number_text(v.as_double());
    if (v.is_string()) return v.as_string();
    if (v.is_date()) return "Date(" + number_text(v.as_date().ms) + ")";
    if (v.is_bytes()) return "Bytes(" + std::to_string(v.as_bytes().size()) + ")";
    std::ostringstream out;
    if (v.is_list()) {
        out << '[';
        bool first = true;
        for (const auto& item : v.as_list()) {
            out << (first ? "" : ",") << to_text(item);
            first = false;
        }
        out << ']';
        return out.str();
    }
    out << '{';
    bool first = true;
    for (const auto& [k, item] : v.as_record().fields()) {
        out << (first ? "" : ",") << k << ':' << to_text(item);
        first = false;
    }
    out << '}';
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const Value& v) {
    return out << to_text(v);
}

bool message_is(const Value& message, const std::string& expected) {
    if (message.is_string()) return message.as_string() == expected;
    if (message.is_number()) return to_text(message) == expected;
    return false;
}

}  // namespace rt
