#include "web_metrics.hpp"

#include "metrics.hpp"

namespace web::metrics {

namespace {
using prometheus::BuildCounter;
using prometheus::BuildHistogram;

struct Families {
    prometheus::Family<prometheus::Counter>& calls = BuildCounter()
                                                        .Name("orvanta_web_calls_total")
                                                        .Help("Service calls answered, by service and outcome")
                                                        .Register(ops::registry());
    prometheus::Family<prometheus::Histogram>& latency = BuildHistogram()
                                                            .Name("orvanta_web_call_seconds")
                                                            .Help("Time to answer a service call")
                                                            .Register(ops::registry());
    prometheus::Family<prometheus::Counter>& signIns =
        BuildCounter().Name("orvanta_web_sign_ins_total").Help("Sign-ins by result").Register(ops::registry());
    prometheus::Family<prometheus::Counter>& refused = BuildCounter()
                                                          .Name("orvanta_web_refused_reports_total")
                                                          .Help("Round reports refused and kept on record")
                                                          .Register(ops::registry());
    prometheus::Family<prometheus::Counter>& hands = BuildCounter()
                                                        .Name("orvanta_web_hand_reports_total")
                                                        .Help("Hand reports from room servers, by answer status")
                                                        .Register(ops::registry());
    prometheus::Histogram& batch = BuildHistogram()
                                       .Name("orvanta_db_commit_batch_size")
                                       .Help("Transactions committed together with one sync (SQLite)")
                                       .Register(ops::registry())
                                       .Add({}, prometheus::Histogram::BucketBoundaries{1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
    prometheus::Histogram& wait = BuildHistogram()
                                      .Name("orvanta_db_commit_wait_seconds")
                                      .Help("From a group's first transaction queued to its commit synced (SQLite)")
                                      .Register(ops::registry())
                                      .Add({}, ops::latency_buckets());
};

Families& families() {
    static Families f;
    return f;
}
}  // namespace

void call(const std::string& service, const char* outcome, double seconds) {
    auto& f = families();
    f.calls.Add({{"service", service}, {"outcome", outcome}}).Increment();
    f.latency.Add({{"service", service}}, ops::latency_buckets()).Observe(seconds);
}

void sign_in(const char* result) {
    families().signIns.Add({{"result", result}}).Increment();
}

void refused_report(const char* game) {
    families().refused.Add({{"game", game}}).Increment();
}

void hand_report(int status) {
    families().hands.Add({{"status", std::to_string(status)}}).Increment();
}

void commit(std::size_t size, double waitSeconds) {
    auto& f = families();
    f.batch.Observe(static_cast<double>(size));
    f.wait.Observe(waitSeconds);
}

}  // namespace web::metrics
