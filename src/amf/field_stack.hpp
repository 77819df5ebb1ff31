#pragma once
// The fields of the records a decoder is in the middle of, inner records' above outer ones':
// a record is built once all its fields are read, so it takes its room in one go.

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/value.hpp"

namespace amf {

class FieldStack {
public:
    /// Where the fields of a record that begins now will start.
    std::size_t mark() const { return fields_.size(); }
    void push(std::string&& key, rt::Value v) { fields_.emplace_back(std::move(key), std::move(v)); }
    void push(const std::string& key, rt::Value v) { fields_.emplace_back(key, std::move(v)); }
    /// Gives `r` the fields pushed since `from`, in their order (a repeated key keeps its first
    /// place and its last value), and drops them from the stack.
    void popInto(std::size_t from, rt::Record& r) {
        auto first = fields_.begin() + static_cast<std::ptrdiff_t>(from);
        r.assign(std::vector<rt::Record::Field>(std::make_move_iterator(first), std::make_move_iterator(fields_.end())));
        fields_.erase(first, fields_.end());
    }

private:
    std::vector<rt::Record::Field> fields_;
};

}  // namespace amf
