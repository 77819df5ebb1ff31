#pragma once
// AMF0 values, with the switch to AMF3 (marker 0x11).

#include <array>
#include <memory>
#include <vector>

#include "amf/amf3.hpp"
#include "amf/reused_table.hpp"

namespace amf {

/// How records, lists and numbers go out.
enum class ObjectEncoding {
    Amf0,  ///< plain AMF0: every number a double, records as anonymous or typed objects
    Amf3   ///< each value written as 0x11 followed by AMF3 (a list's items each so)
};

class Amf0Writer {
public:
    explicit Amf0Writer(Writer& out) : out_(out) {}
    void value(const rt::Value& v);

private:
    void utf8(const std::string& s);
    Writer& out_;
};

/// Reads one AMF0 stream; an AMF3 switch inside it shares one AMF3 context. Values are
/// counted against `budget` (its own when none is given).
class Amf0Reader {
public:
    explicit Amf0Reader(Reader& in) : own_(std::make_unique<DecodeBudget>()), in_(in), budget_(*own_) {}
    Amf0Reader(Reader& in, DecodeBudget& budget) : in_(in), budget_(budget) {}
    rt::Value value(int depth = 0);
    /// Whether what was read so far switched to AMF3 (marker 0x11) anywhere.
    bool switchedToAmf3() const { return amf3_ != nullptr; }

private:
    /// A name or short text, where it is in the input.
    std::string_view utf8View();
    /// Reads name-value pairs up to the end marker onto `r`, a record that begins at `depth`.
    void pairs(rt::Record& r, int depth);
    struct Slot {
        rt::Value value;  ///< undefined until the value is complete
        Extent extent;
    };
    std::size_t reserve(int depth);
    rt::Value fill(std::size_t slot, rt::Value v);

    std::unique_ptr<DecodeBudget> own_;
    Reader& in_;
    DecodeBudget& budget_;
    ReusedTable<Slot> objects_;
    /// Where each container still being read started counting, innermost last (they close in
    /// the reverse order they open), kept apart so that the slots stay small.
    std::vector<DecodeBudget::Mark> open_;
    /// How many fields the record last read at each depth had: the next one there usually has
    /// as many (rows of a list), so its fields are read straight into room of that size.
    std::array<std::uint32_t, kMaxDepth + 1> fieldsAt_{};
    std::unique_ptr<Amf3Reader> amf3_;
};

rt::Bytes encode_amf0(const rt::Value& v);
rt::Value decode_amf0(const rt::Bytes& b);

}  // namespace amf
