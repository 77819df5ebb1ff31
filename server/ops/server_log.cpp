#include "server_log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "runtime/log.hpp"

namespace ops {

void use_server_log(bool verbose) {
    // stderr unbuffered and unlocked: rt::log already writes one line at a time under its lock.
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_st>();
    sink->set_formatter(
        std::make_unique<spdlog::pattern_formatter>("%Y-%m-%dT%H:%M:%S.%eZ %l %v", spdlog::pattern_time_type::utc));
    auto logger = std::make_shared<spdlog::logger>("orvanta", sink);
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    rt::log::setLevel(verbose ? rt::log::Level::Debug : rt::log::Level::Info);
    rt::log::setSink([logger](rt::log::Level level, const std::string& line) {
        auto l = level == rt::log::Level::Error  ? spdlog::level::err
                 : level == rt::log::Level::Info ? spdlog::level::info
                                                 : spdlog::level::debug;
        logger->log(l, line);
    });
}

}  // namespace ops
