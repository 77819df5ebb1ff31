#include "common/coin_count.hpp"

#include <cmath>
#include <memory>

#include "runtime/value.hpp"
#include "runtime/ease.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace coin_count {

namespace {
const char* kHeld = "coin_count";

struct Count {
    rt::TextField* field;  // the field holds this count, so it outlives the count
    std::int64_t from, to;
    std::int64_t start_us;
    std::string prefix, written;
};

/// The figure a field shows after `prefix`, when it shows one.
std::optional<std::int64_t> shown(const std::string& text, const std::string& prefix) {
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    std::int64_t v = 0;
    bool any = false;
    for (char c : text.substr(prefix.size())) {
        if (c == ',') continue;
        if (c < '0' || c > '9' || v > (INT64_MAX - 9) / 10) return std::nullopt;
        v = v * 10 + (c - '0');
        any = true;
    }
    return any ? std::optional(v) : std::nullopt;
}

void step(const std::weak_ptr<Count>& weak, rt::Runtime& rt) {
    auto c = weak.lock();
    if (!c || c->field->text != c->written) return;  // replaced, or written over
    const double t = std::min(1.0, (rt.scheduler().nowUs() - c->start_us) / (kSeconds * 1e6));
    const auto value = c->from + static_cast<std::int64_t>(std::llround((c->to - c->from) * rt::ease::quartOut(t)));
    c->written = c->prefix + rt::grouped_digits(t >= 1 ? c->to : value);
    c->field->text = c->written;
    if (t < 1) rt.delayedCall(rt.frameMs(), [weak, &rt] { step(weak, rt); });
}
}  // namespace

void show(rt::Element* element, std::int64_t coins, const std::string& prefix) {
    auto* field = dynamic_cast<rt::TextField*>(element);
    if (!field) return;
    const std::string text = prefix + rt::grouped_digits(coins);
    rt::Runtime* rt = field->runtime();
    auto from = shown(field->text, prefix);
    if (!rt || !from || *from >= coins) {
        field->hold(kHeld, nullptr);
        field->text = text;
        return;
    }
    auto c = std::make_shared<Count>(Count{field, *from, coins, rt->scheduler().nowUs(), prefix, field->text});
    field->hold(kHeld, c);
    step(c, *rt);
}

}  // namespace coin_count
