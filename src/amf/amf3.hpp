#pragma once
// AMF3 values: the codec with its string, object and traits reference tables.

#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "amf/byte_io.hpp"
#include "amf/field_stack.hpp"
#include "amf/limits.hpp"
#include "amf/reused_table.hpp"
#include "amf/string_index.hpp"

namespace amf {

/// Writes values into one AMF3 stream; strings and traits written once are referenced after.
/// The values written must outlive the writer: it remembers their strings where they are.
class Amf3Writer {
public:
    explicit Amf3Writer(Writer& out) : out_(out) {}
    void value(const rt::Value& v);

private:
    void string(const std::string& s);
    void record(const rt::Record& r);
    Writer& out_;
    StringIndex strings_;
    std::unordered_map<std::string, std::uint32_t> traits_;
    /// Whether `r` has the traits whose key is traitsKey_.
    bool hasLastTraits(const rt::Record& r, bool dynamic) const;
    /// The key of the traits written last (its room reused for the next) and their index.
    std::string traitsKey_;
    std::uint32_t lastTraits_ = 0;
    std::uint32_t objects_ = 0;
};

/// Reads values from one AMF3 stream, counting them against `budget` (its own when none is
/// given).
class Amf3Reader {
public:
    explicit Amf3Reader(Reader& in) : own_(std::make_unique<DecodeBudget>()), in_(in), budget_(*own_) {}
    Amf3Reader(Reader& in, DecodeBudget& budget) : in_(in), budget_(budget) {}
    rt::Value value(int depth = 0);

private:
    struct Traits {
        std::string className;
        std::vector<std::string> sealed;
        bool dynamic = false;
        bool externalizable = false;
        /// No sealed name repeats: checked once here rather than in every record built.
        bool distinct = false;
    };
    /// A string from the stream or its table, where it is in the input.
    std::string_view string();
    rt::Value object(std::uint32_t header, int depth);
    rt::Value array(std::uint32_t header, int depth);
    /// Reads name-value pairs up to the empty name onto fields_.
    void dynamicPairs(int depth);
    rt::Value objectRef(std::uint32_t header, int depth);
    /// A slot for a referable value that begins at `depth`; fill() completes it.
    std::size_t reserve(int depth);
    rt::Value fill(std::size_t slot, rt::Value v);

    struct Slot {
        rt::Value value;
        bool complete = false;
        Extent extent;
    };
    std::unique_ptr<DecodeBudget> own_;
    Reader& in_;
    DecodeBudget& budget_;
    /// Strings are referred to where they are in the input.
    ReusedTable<std::string_view> strings_;
    ReusedTable<Slot> objects_;
    /// Where each container still being read started counting, innermost last (they close in
    /// the reverse order they open), kept apart so that the slots stay small.
    std::vector<DecodeBudget::Mark> open_;
    /// A deque: traits stay put while nested objects add more, so objects share them.
    std::deque<Traits> traits_;
    FieldStack fields_;
};

rt::Bytes encode_amf3(const rt::Value& v);
/// Decodes exactly one value; trailing bytes are an error.
rt::Value decode_amf3(const rt::Bytes& b);

}  // namespace amf
