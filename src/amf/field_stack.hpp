#pragma once
// The fields of the records a decoder is in the middle of, inner records' above outer ones':
// a record is built once all its fields are read, so it takes its room in one go. Names are
// held as views into the input, so each is copied once, into its record.

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/value.hpp"

namespace amf {

class FieldStack {
public:
    /// Where the fields of a record that begins now will start.
    std::size_t mark() const { return fields_.size(); }
    /// `key` must stay valid until the record is built.
    void push(std::string_view key, rt::Value&& v) { fields_.emplace_back(key, std::move(v)); }
    /// Gives `r` the fields `leading` and then those pushed since `from`, in that order (a
    /// repeated key keeps its first place and its last value), and drops the pushed ones.
    void popInto(std::size_t from, rt::Record& r, std::vector<rt::Record::Field> leading = {}) {
        leading.reserve(leading.size() + (fields_.size() - from));
        for (std::size_t i = from; i < fields_.size(); ++i)
            leading.emplace_back(std::piecewise_construct, std::forward_as_tuple(fields_[i].first),
                                 std::forward_as_tuple(std::move(fields_[i].second)));
        fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(from), fields_.end());
        r.assign(std::move(leading));
    }

private:
    std::vector<std::pair<std::string_view, rt::Value>> fields_;
};

}  // namespace amf
