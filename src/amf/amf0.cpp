/*
 * Turns rt values into AMF0 bytes and back. The writer picks a marker by the kind of value and
 * recurses through lists and records. The reader dispatches on the marker and gives a container
 * its slot in the reference table before reading its contents, so indexes follow the order in
 * which containers begin. The finished value fills the slot, and a later reference returns it and
 * charges the budget its extent. After a switch marker, an AMF3 reader carries on with the same
 * input and budget.
 */
#include "amf/amf0.hpp"

#include <algorithm>
#include <tuple>

#include "amf/record_blocks.hpp"

namespace amf {

namespace {
enum Marker : std::uint8_t {
    kNumber = 0x00,
    kBoolean = 0x01,
    kString = 0x02,
    kObject = 0x03,
    kNull = 0x05,
    kUndefined = 0x06,
    kReference = 0x07,
    kEcmaArray = 0x08,
    kObjectEnd = 0x09,
    kStrictArray = 0x0A,
    kDate = 0x0B,
    kLongString = 0x0C,
    kUnsupported = 0x0D,
    kXml = 0x0F,
    kTypedObject = 0x10,
    kSwitchToAmf3 = 0x11,
};
/// Room for fields a record may keep unused, past twice those it has.
constexpr std::size_t kSpareFieldsAtMost = 4;
}  // namespace

void Amf0Writer::utf8(const std::string& s) {
    // The length prefix has 16 bits and names have no long form, so 65535 bytes is the limit;
    // value() gives longer text the long string marker instead.
    if (s.size() > 0xFFFF) throw std::length_error("name too long for AMF0");
    out_.u16(static_cast<std::uint16_t>(s.size()));
    out_.raw(s);
}

void Amf0Writer::value(const rt::Value& v) {
    if (v.is_undefined()) {
        out_.u8(kUndefined);
    } else if (v.is_null()) {
        out_.u8(kNull);
    } else if (v.is_bool()) {
        out_.u8(kBoolean);
        out_.u8(v.as_bool() ? 1 : 0);
    } else if (v.is_number()) {
        out_.u8(kNumber);
        out_.f64(rt::to_real(v));
    } else if (v.is_string()) {
        const auto& s = v.as_string();
        if (s.size() > 0xFFFF) {
            out_.u8(kLongString);
            out_.u32(static_cast<std::uint32_t>(s.size()));
            out_.raw(s);
        } else {
            out_.u8(kString);
            utf8(s);
        }
    } else if (v.is_date()) {
        out_.u8(kDate);
        out_.f64(v.as_date().ms);
        out_.u16(0);
    } else if (v.is_list()) {
        const auto& l = v.as_list();
        out_.u8(kStrictArray);
        out_.u32(static_cast<std::uint32_t>(l.size()));
        for (const auto& item : l) value(item);
    } else if (v.is_record()) {
        const auto& r = v.as_record();
        if (r.class_name.empty()) {
            out_.u8(kObject);
        } else {
            out_.u8(kTypedObject);
            utf8(r.class_name);
        }
        for (const auto& [k, item] : r.fields()) {
            if (k.empty()) continue;  // an empty name would end the object
            utf8(k);
            value(item);
        }
        // The end is an empty name, two zero bytes, and then the end marker, which is what pairs()
        // looks for.
        out_.u16(0);
        out_.u8(kObjectEnd);
    } else if (v.is_bytes()) {
        // AMF0 has no byte arrays: the value goes as AMF3.
        out_.u8(kSwitchToAmf3);
        // A new writer each time is enough: byte arrays use neither the string table nor the
        // traits table, so nothing has to carry over.
        Amf3Writer(out_).value(v);
    }
}

std::string_view Amf0Reader::utf8View() {
    std::string_view s = in_.view(in_.u16());
    budget_.payload(s.size());
    return s;
}

std::size_t Amf0Reader::reserve(int depth) {
    objects_.emplace_back();  // references count objects in the order they begin
    open_.push_back(budget_.open(depth));
    return objects_.size() - 1;
}

rt::Value Amf0Reader::fill(std::size_t slot, rt::Value v) {
    // The slot is found by index because nested values may have added slots since reserve(). The
    // mark closed is the innermost one, so each reserve() needs one fill(), in reverse order.
    Slot& s = objects_[slot];
    s.value = std::move(v);
    s.extent = budget_.close(open_.back());
    open_.pop_back();
    return s.value;
}

void Amf0Reader::pairs(rt::Record& r, int depth) {
    // Nested records use deeper entries, so this one is not overwritten while the fields are read.
    // A guess of 100 with 40 bytes left reserves room for 10.
    std::uint32_t& expected = fieldsAt_[static_cast<std::size_t>(depth)];
    std::vector<rt::Record::Field> fields;
    // Each pair takes at least 4 bytes: no more room is taken than the input could fill.
    fields.reserve(std::min<std::size_t>(expected, in_.remaining() / 4));
    for (;;) {
        std::string_view key = utf8View();
        if (key.empty()) {
            std::uint8_t end = in_.u8();
            if (end != kObjectEnd) throw DecodeError("object not closed by the end marker");
            break;
        }
        fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple(value(depth + 1)));
    }
    // The count just read becomes the next guess for this depth. After 3 fields, room for up to 10
    // is kept and anything larger is given back.
    expected = static_cast<std::uint32_t>(fields.size());
    // A record much smaller than the one before it does not keep the room that one needed.
    if (fields.capacity() > 2 * fields.size() + kSpareFieldsAtMost) fields.shrink_to_fit();
    r.assign(std::move(fields));
}

rt::Value Amf0Reader::value(int depth) {
    std::uint8_t m = in_.u8();
    // Containers count themselves when their slot opens; references count what they stand for.
    bool container = m == kObject || m == kTypedObject || m == kEcmaArray || m == kStrictArray;
    if (!container && m != kReference && m != kSwitchToAmf3) budget_.value(depth);
    switch (m) {
        case kNumber:
            return rt::Value(in_.f64());
        case kBoolean:
            return rt::Value(in_.u8() != 0);
        case kString:
            return rt::Value(utf8View());
        case kLongString:
        case kXml: {
            std::string_view text = in_.view(in_.u32());
            budget_.payload(text.size());
            return rt::Value(text);
        }
        case kNull:
            return rt::Value(rt::Null{});
        case kUndefined:
        case kUnsupported:
            return {};
        case kObject:
        case kTypedObject:
        case kEcmaArray: {
            std::size_t slot = reserve(depth);
            auto r = make_record();  // built in place
            if (m == kTypedObject) r->class_name = utf8View();
            if (m == kEcmaArray) in_.u32();  // the count is only a hint
            pairs(*r, depth);
            return fill(slot, rt::Value(std::move(r)));
        }
        case kStrictArray: {
            std::uint32_t n = in_.u32();
            // Each item takes at least its marker byte, so the count is held against the input
            // before room for n items is reserved.
            in_.need(n);
            std::size_t slot = reserve(depth);
            rt::List items;
            items.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) items.push_back(value(depth + 1));
            return fill(slot, rt::Value(std::move(items)));
        }
        case kReference: {
            std::uint16_t index = in_.u16();
            // An undefined slot belongs to a container still being read: an object 0 that holds
            // reference 0 is rejected here, so no cycle gets built.
            if (index >= objects_.size() || objects_[index].value.is_undefined())
                throw DecodeError("AMF0 reference " + std::to_string(index) + " out of range");
            budget_.add(depth, objects_[index].extent);
            return objects_[index].value;
        }
        case kDate: {
            double ms = in_.f64();
            in_.u16();  // time zone, unused
            return rt::Value(rt::Date{ms});
        }
        case kSwitchToAmf3:
            // Made at the first switch and then kept, since later AMF3 values may refer to
            // strings, objects and traits of earlier ones.
            if (!amf3_) amf3_ = std::make_unique<Amf3Reader>(in_, budget_);
            return amf3_->value(depth + 1);
        default:
            throw DecodeError("unknown AMF0 marker " + std::to_string(m));
    }
}

rt::Bytes encode_amf0(const rt::Value& v) {
    Writer w;
    Amf0Writer(w).value(v);
    return std::move(w.bytes());
}

rt::Value decode_amf0(const rt::Bytes& b) {
    Reader r(b);
    // The bytes must hold exactly one value; the reader here counts against a budget of its own.
    rt::Value v = Amf0Reader(r).value();
    if (!r.atEnd()) throw DecodeError("trailing bytes after the value");
    return v;
}

}  // namespace amf
