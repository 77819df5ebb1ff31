#include "metrics.hpp"

#include <prometheus/metric_family.h>
#include <prometheus/text_serializer.h>

#include <map>
#include <mutex>
#include <sstream>

namespace ops {

namespace {
struct ReadingEntry {
    std::string name, help;
    prometheus::MetricType type;
    std::function<double()> read;
};

struct Readings {
    std::mutex mutex;
    std::map<std::uint64_t, ReadingEntry> entries;
    std::uint64_t next = 1;
};

Readings& readings() {
    static Readings r;
    return r;
}
}  // namespace

prometheus::Registry& registry() {
    static prometheus::Registry r;
    return r;
}

Reading::Reading(std::string name, std::string help, prometheus::MetricType type, std::function<double()> read) {
    auto& r = readings();
    std::lock_guard lock(r.mutex);
    id_ = r.next++;
    r.entries.emplace(id_, ReadingEntry{std::move(name), std::move(help), type, std::move(read)});
}

Reading::~Reading() {
    auto& r = readings();
    std::lock_guard lock(r.mutex);
    r.entries.erase(id_);
}

std::string render_metrics() {
    std::vector<prometheus::MetricFamily> families = registry().Collect();
    {
        auto& r = readings();
        std::lock_guard lock(r.mutex);
        std::map<std::string, prometheus::MetricFamily> read;
        for (const auto& [id, e] : r.entries) {
            auto [it, fresh] = read.try_emplace(e.name);
            auto& family = it->second;
            if (fresh) {
                family.name = e.name;
                family.help = e.help;
                family.type = e.type;
                family.metric.emplace_back();
            }
            double v = e.read();
            if (e.type == prometheus::MetricType::Counter)
                family.metric[0].counter.value += v;
            else
                family.metric[0].gauge.value += v;
        }
        for (auto& [name, family] : read) families.push_back(std::move(family));
    }
    std::ostringstream out;
    prometheus::TextSerializer().Serialize(out, families);
    return out.str();
}

const prometheus::Histogram::BucketBoundaries& latency_buckets() {
    static const prometheus::Histogram::BucketBoundaries b{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                           0.25,  0.5,    1,     2.5,  5,     10};
    return b;
}

}  // namespace ops
