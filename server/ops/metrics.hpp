#pragma once
// The process's metrics in the Prometheus text format: families kept in one registry, plus
// readings taken at scrape time from figures other parts already keep (connections open, a
// queue's length, counts of reports), so those parts need not know about metrics.

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/metric_type.h>
#include <prometheus/registry.h>

#include <functional>
#include <string>

namespace ops {

/// The one registry of this process (both servers may live in one process: the game embeds them).
prometheus::Registry& registry();

/// A figure read at each scrape, for as long as this object lives. Readings of one name (two
/// servers of a kind in one process) are summed.
class Reading {
public:
    Reading(std::string name, std::string help, prometheus::MetricType type, std::function<double()> read);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    std::uint64_t id_;
};

/// Every metric, as the text a scraper reads.
std::string render_metrics();

/// Buckets for latencies in seconds: 1 ms to 10 s.
const prometheus::Histogram::BucketBoundaries& latency_buckets();

}  // namespace ops
