/*
 * Turns rt values into AMF3 bytes and back. The writer emits strings and traits in full once and
 * by index afterwards, while lists, records, dates and byte arrays go out in full every time. The
 * reader keeps tables of strings, objects and traits whose indexes follow stream order, so a
 * referable value takes its slot before its contents are read. Dynamic members gather on one stack
 * shared by nested objects, each popping back to its own mark. In the headers, a set low bit means
 * inline data and a clear one an index.
 */
#include "amf/amf3.hpp"

#include "amf/record_blocks.hpp"

namespace amf {

namespace {
// The numeric order matters: the reader treats each marker below kString as a plain value to be
// counted at once.
enum Marker : std::uint8_t {
    kUndefined = 0x00,
    kNull = 0x01,
    kFalse = 0x02,
    kTrue = 0x03,
    kInteger = 0x04,
    kDouble = 0x05,
    kString = 0x06,
    kXmlDoc = 0x07,
    kDate = 0x08,
    kArray = 0x09,
    kObject = 0x0A,
    kXml = 0x0B,
    kByteArray = 0x0C,
    kVectorInt = 0x0D,
    kVectorUint = 0x0E,
    kVectorDouble = 0x0F,
    kVectorObject = 0x10,
    kDictionary = 0x11,
};
// Integers have 29 bits including the sign, so they run from -268435456 to 268435455; numbers
// outside that go out as doubles.
constexpr std::int32_t kIntMin = -(1 << 28);
constexpr std::int32_t kIntMax = (1 << 28) - 1;
// A length shares its 29 bits with the inline flag, which leaves 28.
constexpr std::uint32_t kMaxLength = 0x0FFFFFFF;
constexpr std::size_t kSealedRoomAtMost = 64;

/// Whether no name in `names` repeats, found as a record would find it (a scan for a few names,
/// its key index for many), so that a hostile list of names costs no more than its record would.
bool distinctNames(const std::vector<std::string>& names) {
    rt::Record seen;
    for (const auto& name : names) {
        if (seen.has(name)) return false;
        seen.set(name, rt::Value());
    }
    return true;
}
}  // namespace

// ---- writing ----

void Amf3Writer::string(const std::string& s) {
    if (s.empty()) {
        out_.u8(0x01);  // the empty string is never referenced
        return;
    }
    if (s.size() > kMaxLength) throw std::length_error("string too long for AMF3");
    // The index given here must match the string's place in the reader's table, which skips empty
    // strings too. Index 3 goes out as 6, a new string of 5 bytes with the header 11.
    auto [index, fresh] = strings_.insert(s);
    if (!fresh) {
        out_.u29(index << 1);
        return;
    }
    out_.u29(static_cast<std::uint32_t>(s.size() << 1) | 1);
    out_.raw(s);
}

bool Amf3Writer::hasLastTraits(const rt::Record& r, bool dynamic) const {
    // The key is the class name, a flag byte and, for sealed members, each name with a zero byte
    // after it. It is matched piece by piece, so a repeated row builds no new key. Before the
    // first traits are written the key is empty and the flag cannot match, so lastTraits_ is not
    // used too early.
    std::string_view rest(traitsKey_);
    auto take = [&rest](std::string_view part) {
        if (rest.substr(0, part.size()) != part) return false;
        rest.remove_prefix(part.size());
        return true;
    };
    if (!take(r.class_name) || !take(dynamic ? "\x01" : "\x02")) return false;
    if (!dynamic) {
        for (const auto& [k, v] : r.fields())
            if (!take(k) || !take(std::string_view("\0", 1))) return false;
    }
    // Anything left over means that the earlier record had more fields.
    return rest.empty();
}

void Amf3Writer::record(const rt::Record& r) {
    // Anonymous records go as dynamic objects; typed ones with their fields as sealed members.
    bool dynamic = r.class_name.empty();
    // Rows of one class usually follow each other: theirs are then the traits written last.
    bool fresh = false;
    if (!hasLastTraits(r, dynamic)) {
        std::string& key = traitsKey_;
        key.assign(r.class_name);
        key.push_back(dynamic ? '\x01' : '\x02');
        if (!dynamic) {
            for (const auto& [k, v] : r.fields()) {
                key.append(k);
                key.push_back('\x00');
            }
        }
        // Traits are numbered from 0 in the order they are first written. The entry is made before
        // the field values go out, because nested records may add traits of their own and the
        // reader numbers them in the same order.
        auto placed = traits_.try_emplace(key, static_cast<std::uint32_t>(traits_.size()));
        lastTraits_ = placed.first->second;
        fresh = placed.second;
    }
    if (!fresh) {
        // Bit 0 set and bit 1 clear mean an inline object with known traits: index 2 gives 9.
        out_.u29((lastTraits_ << 2) | 0x01);
    } else {
        std::uint32_t sealed = dynamic ? 0 : static_cast<std::uint32_t>(r.size());
        // Bit 1 says that the traits follow: 3 sealed members give 0x33, a dynamic record 0x0B.
        // Anonymous records all share one traits entry, with no class name and no sealed members.
        out_.u29((sealed << 4) | (dynamic ? 0x08 : 0x00) | 0x03);
        string(r.class_name);
        if (!dynamic)
            for (const auto& [k, v] : r.fields()) string(k);
    }
    if (dynamic) {
        for (const auto& [k, v] : r.fields()) {
            if (k.empty()) continue;  // an empty key would end the member list
            string(k);
            value(v);
        }
        out_.u8(0x01);
    } else {
        // No names go with the values, so their order must be that of the names in the traits.
        for (const auto& [k, v] : r.fields()) value(v);
    }
}

void Amf3Writer::value(const rt::Value& v) {
    if (v.is_undefined()) {
        out_.u8(kUndefined);
    } else if (v.is_null()) {
        out_.u8(kNull);
    } else if (v.is_bool()) {
        out_.u8(v.as_bool() ? kTrue : kFalse);
    } else if (v.is_int() && v.as_int() >= kIntMin && v.as_int() <= kIntMax) {
        out_.u8(kInteger);
        // The mask drops the upper three bits: -1 goes out as 0x1FFFFFFF, and the reader's sign
        // extension turns it back into -1.
        out_.u29(static_cast<std::uint32_t>(v.as_int()) & 0x1FFFFFFF);
    } else if (v.is_number()) {
        out_.u8(kDouble);
        out_.f64(rt::to_real(v));
    } else if (v.is_string()) {
        out_.u8(kString);
        string(v.as_string());
    } else if (v.is_date()) {
        out_.u8(kDate);
        out_.u29(0x01);
        out_.f64(v.as_date().ms);
    } else if (v.is_list()) {
        const auto& l = v.as_list();
        out_.u8(kArray);
        out_.u29(static_cast<std::uint32_t>(l.size() << 1) | 1);
        out_.u8(0x01);  // no associative part
        for (const auto& item : l) value(item);
    } else if (v.is_record()) {
        out_.u8(kObject);
        record(v.as_record());
    } else if (v.is_bytes()) {
        const auto& b = v.as_bytes();
        out_.u8(kByteArray);
        out_.u29(static_cast<std::uint32_t>(b.size() << 1) | 1);
        out_.raw(b);
    }
}

// ---- reading ----

std::size_t Amf3Reader::reserve(int depth) {
    // Taken before the contents are read, so an outer value has a lower index than the values
    // inside it.
    objects_.emplace_back();
    open_.push_back(budget_.open(depth));
    return objects_.size() - 1;
}

rt::Value Amf3Reader::fill(std::size_t slot, rt::Value v) {
    Slot& s = objects_[slot];
    s.value = std::move(v);
    // A flag of its own is needed because a finished value may itself be undefined, as when a
    // wrapper object holds undefined.
    s.complete = true;
    s.extent = budget_.close(open_.back());
    open_.pop_back();
    return s.value;
}

rt::Value Amf3Reader::objectRef(std::uint32_t header, int depth) {
    std::uint32_t index = header >> 1;
    if (index >= objects_.size()) throw DecodeError("object reference " + std::to_string(index) + " out of range");
    const Slot& s = objects_[index];
    // The slot of an enclosing value exists but is not filled yet, so a value that refers to
    // itself ends here.
    if (!s.complete) throw DecodeError("cyclic object reference");
    // A reference takes only a few bytes of input but is charged what the whole value was, so
    // repeating a large value uses up the budget as writing it out would.
    budget_.add(depth, s.extent);
    return s.value;
}

std::string_view Amf3Reader::string() {
    std::uint32_t h = in_.u29();
    if (!(h & 1)) {
        std::uint32_t index = h >> 1;
        if (index >= strings_.size()) throw DecodeError("string reference " + std::to_string(index) + " out of range");
        budget_.payload(strings_[index].size());
        return strings_[index];
    }
    std::string_view s = in_.view(h >> 1);
    budget_.payload(s.size());
    if (!s.empty()) strings_.push_back(s);  // the empty string is never referenced
    return s;
}

void Amf3Reader::dynamicPairs(int depth) {
    for (;;) {
        std::string_view key = string();  // in the input, which outlives the record
        if (key.empty()) return;
        // The nested value is read before the push, so its own pairs have come and gone from the
        // stack by then and the pairs of this object stay together.
        fields_.push(key, value(depth + 1));
    }
}

rt::Value Amf3Reader::array(std::uint32_t h, int depth) {
    if (!(h & 1)) return objectRef(h, depth);
    std::uint32_t dense = h >> 1;
    in_.need(dense);  // each item takes at least a byte
    std::size_t slot = reserve(depth);
    rt::Record assoc;
    std::size_t from = fields_.mark();
    dynamicPairs(depth);
    fields_.popInto(from, assoc);
    rt::List items;
    items.reserve(dense);
    for (std::uint32_t i = 0; i < dense; ++i) items.push_back(value(depth + 1));
    if (assoc.empty()) return fill(slot, rt::Value(std::move(items)));
    // A mixed array reads as a record: named entries, then the dense ones under "0", "1", ...
    for (std::size_t i = 0; i < items.size(); ++i) assoc.set(std::to_string(i), std::move(items[i]));
    return fill(slot, rt::Value(std::move(assoc)));
}

rt::Value Amf3Reader::object(std::uint32_t h, int depth) {
    if (!(h & 1)) return objectRef(h, depth);
    // Objects that reuse traits share the one description read first.
    const Traits* traits;
    // Header bits from the lowest up: inline object, inline traits, externalizable, dynamic, then
    // the number of sealed names from bit 4. A traits reference has its index from bit 2 instead,
    // so 9 means traits 2.
    if (!(h & 2)) {
        std::uint32_t index = h >> 2;
        if (index >= traits_.size()) throw DecodeError("traits reference " + std::to_string(index) + " out of range");
        traits = &traits_[index];
    } else {
        Traits fresh;
        fresh.externalizable = (h & 4) != 0;
        fresh.dynamic = (h & 8) != 0;
        std::uint32_t sealed = h >> 4;
        in_.need(sealed);
        fresh.className = string();
        fresh.sealed.reserve(sealed);
        for (std::uint32_t i = 0; i < sealed; ++i) fresh.sealed.emplace_back(string());
        fresh.distinct = distinctNames(fresh.sealed);
        // Stored before the sealed values are read, so the traits of nested objects get later
        // indexes, as they do in the writer.
        traits_.push_back(std::move(fresh));
        traits = &traits_.back();
    }
    const Traits& t = *traits;
    std::size_t slot = reserve(depth);
    // The wrapper itself vanishes: its slot is filled with the inner value. An array inside it
    // still takes the next slot, so later indexes stay in step.
    if (t.externalizable) {
        // Only wrappers whose data is one plain value can be read without their class.
        if (t.className == "flex.messaging.io.ArrayCollection" || t.className == "flex.messaging.io.ObjectProxy")
            return fill(slot, value(depth + 1));
        throw DecodeError("externalizable class '" + t.className + "' cannot be read");
    }
    auto r = make_record();  // built in place
    r->class_name = t.className;
    // The sealed count is known: those fields go straight to their room (a hostile count must
    // not reserve ahead of what is read, so only the usual few are reserved).
    std::vector<rt::Record::Field> fields;
    fields.reserve(std::min<std::size_t>(t.sealed.size(), kSealedRoomAtMost));
    for (const auto& name : t.sealed) fields.emplace_back(name, value(depth + 1));
    // Dynamic names come from the object, not the traits, so t.distinct vouches only for objects
    // without a dynamic part.
    if (t.dynamic) {
        std::size_t from = fields_.mark();
        dynamicPairs(depth);
        fields_.popInto(from, *r, std::move(fields));
    } else if (t.distinct) {
        r->assign_distinct(std::move(fields));
    } else {
        r->assign(std::move(fields));
    }
    return fill(slot, rt::Value(std::move(r)));
}

rt::Value Amf3Reader::value(int depth) {
    std::uint8_t m = in_.u8();
    // Referable kinds count themselves when their slot opens; references count what they stand for.
    if (m < kString) budget_.value(depth);
    switch (m) {
        case kUndefined:
            return {};
        case kNull:
            return rt::Value(rt::Null{});
        case kFalse:
            return rt::Value(false);
        case kTrue:
            return rt::Value(true);
        case kInteger: {
            std::uint32_t u = in_.u29();
            if (u & 0x10000000) u |= 0xE0000000;  // sign-extend bit 28
            return rt::Value(static_cast<int>(static_cast<std::int32_t>(u)));
        }
        case kDouble:
            return rt::Value(in_.f64());
        case kString:
            budget_.value(depth);
            return rt::Value(string());
        case kXml:
        case kXmlDoc: {
            std::uint32_t h = in_.u29();
            if (!(h & 1)) return objectRef(h, depth);
            std::size_t slot = reserve(depth);
            std::string_view text = in_.view(h >> 1);
            budget_.payload(text.size());
            return fill(slot, rt::Value(text));
        }
        case kDate: {
            std::uint32_t h = in_.u29();
            if (!(h & 1)) return objectRef(h, depth);
            std::size_t slot = reserve(depth);
            return fill(slot, rt::Value(rt::Date{in_.f64()}));
        }
        case kArray:
            return array(in_.u29(), depth);
        case kObject:
            return object(in_.u29(), depth);
        case kByteArray: {
            std::uint32_t h = in_.u29();
            if (!(h & 1)) return objectRef(h, depth);
            std::size_t slot = reserve(depth);
            rt::Bytes bytes = in_.bytes(h >> 1);
            budget_.payload(bytes.size());
            return fill(slot, rt::Value(std::move(bytes)));
        }
        case kVectorInt:
        case kVectorUint:
        case kVectorDouble:
        case kVectorObject: {
            std::uint32_t h = in_.u29();
            if (!(h & 1)) return objectRef(h, depth);
            std::uint32_t count = h >> 1;
            in_.u8();  // fixed-length flag
            std::size_t size = m == kVectorDouble ? 8 : (m == kVectorObject ? 1 : 4);
            // Numbers have no markers here, so their size is fixed: 10 doubles need 80 bytes. An
            // object item takes at least its marker byte.
            in_.need(static_cast<std::size_t>(count) * size);
            std::size_t slot = reserve(depth);
            // The name is dropped but must still go through string(), which adds it to the table
            // that later references index.
            if (m == kVectorObject) string();  // item type name
            rt::List items;
            items.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                if (m != kVectorObject) budget_.value(depth + 1);
                if (m == kVectorInt)
                    items.push_back(rt::Value(static_cast<int>(static_cast<std::int32_t>(in_.u32()))));
                else if (m == kVectorUint)
                    items.push_back(rt::Value(static_cast<double>(in_.u32())));
                else if (m == kVectorDouble)
                    items.push_back(rt::Value(in_.f64()));
                else
                    items.push_back(value(depth + 1));
            }
            return fill(slot, rt::Value(std::move(items)));
        }
        case kDictionary: {
            std::uint32_t h = in_.u29();
            if (!(h & 1)) return objectRef(h, depth);
            std::uint32_t count = h >> 1;
            in_.need(static_cast<std::size_t>(count) * 2);
            in_.u8();  // weak keys
            std::size_t slot = reserve(depth);
            rt::Record r;
            for (std::uint32_t i = 0; i < count; ++i) {
                // The key is read in a statement of its own because C++ does not fix the order of
                // two calls within one argument list.
                rt::Value key = value(depth + 1);
                r.set(rt::to_text(key), value(depth + 1));
            }
            return fill(slot, rt::Value(std::move(r)));
        }
        default:
            throw DecodeError("unknown AMF3 marker " + std::to_string(m));
    }
}

rt::Bytes encode_amf3(const rt::Value& v) {
    // Each call starts with empty tables, so the bytes refer to nothing outside themselves.
    Writer w;
    Amf3Writer(w).value(v);
    return std::move(w.bytes());
}

rt::Value decode_amf3(const rt::Bytes& b) {
    Reader r(b);
    rt::Value v = Amf3Reader(r).value();
    if (!r.atEnd()) throw DecodeError("trailing bytes after the value");
    return v;
}

}  // namespace amf
