#include "runtime/json_value.hpp"

namespace rt {

nlohmann::json to_json(const Value& v) {
    using nlohmann::json;
    if (v.is_undefined() || v.is_null()) return nullptr;
    if (v.is_bool()) return v.as_bool();
    if (v.is_int()) return v.as_int();
    if (v.is_double()) {
        double d = v.as_double();
        if (std::isnan(d)) return json{{"$number", "NaN"}};
        return d;
    }
    if (v.is_string()) return v.as_string();
    if (v.is_date()) return json{{"$date", v.as_date().ms}};
    if (v.is_bytes()) {
        static const char* hex = "0123456789abcdef";
        std::string s;
        for (auto b : v.as_bytes()) {
            s += hex[b >> 4];
            s += hex[b & 15];
        }
        return json{{"$bytes", s}};
    }
    if (v.is_list()) {
        json a = json::array();
        for (const auto& item : v.as_list()) a.push_back(to_json(item));
        return a;
    }
    json o = json::object();
    const Record& r = v.as_record();
    if (!r.class_name.empty()) o["$class"] = r.class_name;
    for (const auto& [k, item] : r.fields()) o[k] = to_json(item);
    return o;
}

Value from_json(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Value(Null{});
        case nlohmann::json::value_t::boolean:
            return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: {
            auto i = j.get<std::int64_t>();
            if (i >= INT32_MIN && i <= INT32_MAX) return Value(static_cast<int>(i));
            return Value(static_cast<double>(i));
        }
        case nlohmann::json::value_t::number_float:
            return Value(j.get<double>());
        case nlohmann::json::value_t::string:
            return Value(j.get<std::string>());
        case nlohmann::json::value_t::binary:
            return Value(Bytes(j.get_binary().begin(), j.get_binary().end()));
        case nlohmann::json::value_t::array: {
            List l;
            for (const auto& item : j) l.push_back(from_json(item));
            return Value(std::move(l));
        }
        case nlohmann::json::value_t::object: {
            if (j.size() == 1 && j.contains("$date")) return Value(Date{j["$date"].get<double>()});
            if (j.size() == 1 && j.contains("$number")) return Value(std::nan(""));
            if (j.size() == 1 && j.contains("$bytes") && j["$bytes"].is_string()) {
                const auto s = j["$bytes"].get<std::string>();
                Bytes b;
                for (std::size_t i = 0; i + 1 < s.size(); i += 2)
                    b.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
                return Value(std::move(b));
            }
            Record r;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == "$class" && it->is_string())
                    r.class_name = it->get<std::string>();
                else
                    r.set(it.key(), from_json(*it));
            }
            return Value(std::move(r));
        }
        default:
            return Value();
    }
}

}  // namespace rt
