#include "web_server.hpp"

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "db.hpp"
#include "gateway.hpp"
#include "runtime/log.hpp"
#include "hand_reports.hpp"
#include "rooms/protocol.hpp"
#include "services.hpp"

namespace fs = std::filesystem;

namespace web {

std::optional<fs::path> resolve_asset(const fs::path& root, const std::string& relative) {
    if (relative.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
    fs::path rel(relative);
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path full = fs::canonical(base / rel, ec);  // follows links: they must stay inside too
    if (ec || !fs::is_regular_file(full)) return std::nullopt;
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) return std::nullopt;
    return full;
}

namespace {
std::string content_type(const fs::path& p) {
    std::string ext = p.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

/// Answers with the file's bytes, or 404 when there is none.
void send_file(httplib::Response& res, const std::optional<fs::path>& file) {
    if (!file) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    res.set_content(s.str(), content_type(*file));
}
}  // namespace

std::unique_ptr<Db> open_storage(const WebConfig& config) {
    if (!config.postgres.empty()) return open_postgres(config.postgres);
    std::error_code ec;
    fs::create_directories(config.dataDir, ec);
    return open_sqlite((config.dataDir / "orvanta.db").string());
}

WebServer::WebServer(WebConfig config) : config_(std::move(config)) {}

WebServer::~WebServer() {
    stop();
}

std::optional<std::string> WebServer::start() {
    try {
        db_ = open_storage(config_);
    } catch (const std::exception& e) {
        return std::string("storage: ") + e.what();
    }
    ServiceOptions opts;
    opts.hashCost = config_.hashCost;
    opts.socialKey = config_.socialKey;
    opts.now = config_.now;
    opts.roundSeed = config_.roundSeed;
    opts.fixedDealSeed = config_.fixedDealSeed;
    services_ = std::make_unique<GameServices>(*db_, opts);
    gateway_ = std::make_unique<Gateway>(*services_);
    http_ = std::make_unique<httplib::Server>();
    http_->new_task_queue = [n = config_.threads] { return new httplib::ThreadPool(static_cast<std::size_t>(n)); };
    http_->set_payload_max_length(config_.maxBody);
    http_->set_keep_alive_max_count(100);
    http_->set_tcp_nodelay(true);      // small answers must not wait for delayed acknowledgements
    http_->set_keep_alive_timeout(2);  // idle connections must not hold up a stop for long
    http_->Post(kGatewayPath, [this](const httplib::Request& req, httplib::Response& res) {
        rt::Bytes body(req.body.begin(), req.body.end());
        GatewayReply reply = gateway_->handle(body, req.get_header_value("Cookie"));
        res.status = reply.status;
        // The reply echoes the request's type, as the production gateways do.
        std::string type = req.get_header_value("Content-Type");
        if (reply.status != 200 || type.empty()) type = reply.contentType;
        res.set_content(std::string(reply.body.begin(), reply.body.end()), type);
        if (!reply.sessionToken.empty())
            res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + reply.sessionToken +
                                             "; Path=/; HttpOnly; SameSite=Strict");
    });
    http_->Post(rooms::proto::kHandReportPath, [this](const httplib::Request& req, httplib::Response& res) {
        res.status = take_hand_report(*services_, config_.roomsKey, req.body,
                                      req.get_header_value(rooms::proto::kSignatureHeader));
    });
    http_->Get(std::string(kAssetsPrefix) + "(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        send_file(res, resolve_asset(config_.assetsDir, req.matches[1]));
    });
    // Profile pictures of the simulated social network ("/<id>/picture").
    http_->Get(R"(/(\d+)/picture)", [this](const httplib::Request&, httplib::Response& res) {
        auto file = resolve_asset(config_.assetsDir, "social_avatar.png");
        send_file(res, file ? file : resolve_asset(ORVANTA_ASSETS_DIR, "social_avatar.png"));
    });
    port_ = config_.port == 0 ? http_->bind_to_any_port(config_.host)
                              : (http_->bind_to_port(config_.host, config_.port) ? config_.port : -1);
    if (port_ <= 0) return "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rt::log::info("web host listening on " + baseUrl());
    return std::nullopt;
}

void WebServer::stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace web
