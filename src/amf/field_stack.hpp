#pragma once
// The fields of the records a decoder is in the middle of, inner records' above outer ones':
// a record is built once all its fields are read, so it takes its room in one go. Names are
// held as views (into the input or a reader's string table), so each is copied once, into
// its record.

#include <cstddef>
#include <string>
#include <string_view>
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
    /// Gives `r` the fields pushed since `from` after `first` (those it already has), in their
    /// order (a repeated key keeps its first place and its last value), and drops them from
    /// the stack.
    void popInto(std::size_t from, rt::Record& r, std::vector<rt::Record::Field> first = {}) {
        first.reserve(first.size() + (fields_.size() - from));
        for (std::size_t i = from; i < fields_.size(); ++i)
            first.emplace_back(std::string(fields_[i].first), std::move(fields_[i].second));
        fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(from), fields_.end());
        r.assign(std::move(first));
    }

private:
    std::vector<std::pair<std::string_view, rt::Value>> fields_;
};

}  // namespace amf
