#include "web_server.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "db.hpp"
#include "client_address.hpp"
#include "gateway.hpp"
#include "runtime/log.hpp"
#include "hand_reports.hpp"
#include "http_server.hpp"
#include "rooms/protocol.hpp"
#include "schema_versions.hpp"
#include "services.hpp"
#include "sqlite_backup.hpp"
#include "url_path.hpp"
#include "web_metrics.hpp"

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace http = boost::beast::http;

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

/// The file's bytes, or 404 when there is none.
net::HttpResponse send_file(const net::HttpRequest& req, const std::optional<fs::path>& file) {
    if (!file) return net::make_response(req, http::status::not_found, "text/plain", "not found");
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return net::make_response(req, http::status::ok, content_type(*file), s.str());
}

/// "/<digits>/picture": a profile picture of the simulated social network.
bool is_picture_path(const std::string& path) {
    const std::string tail = "/picture";
    if (path.size() <= tail.size() + 1 || path[0] != '/' || !path.ends_with(tail)) return false;
    std::string id = path.substr(1, path.size() - tail.size() - 1);
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}
}  // namespace

std::unique_ptr<Db> open_storage(const WebConfig& config) {
    std::unique_ptr<Db> db;
    if (!config.postgres.empty()) {
        db = open_postgres(config.postgres);
    } else {
        std::error_code ec;
        if (fs::create_directories(config.dataDir, ec))
            fs::permissions(config.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
        std::string file = (config.dataDir / "orvanta.db").string();
        make_private_file(file);  // before SQLite makes it (its -wal and -shm take its mode)
        db = open_sqlite(file);
    }
    migrate_schema(*db, !config.postgres.empty());
    return db;
}

namespace {
/// The key in `file`, made (owner only) when the file does not exist yet.
std::string seed_key(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        fs::create_directories(file.parent_path(), ec);
        make_private_file(file.string());
        std::ofstream(file) << SeedVault::newKey() << "\n";
    }
    std::ifstream in(file);
    std::string key;
    if (!std::getline(in, key) || key.size() != 64) throw std::runtime_error(file.string() + " holds no key of 64 hex digits");
    return key;
}
}  // namespace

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
    opts.roomsKey = config_.roomsKey;
    opts.hashThreads = config_.hashThreads;
    opts.hashesPerAddress = config_.hashesPerAddress;
    opts.now = config_.now;
    opts.roundSeed = config_.roundSeed;
    opts.fixedDealSeed = config_.fixedDealSeed;
    opts.payouts = config_.payouts;
    opts.rotateEvery = config_.rotateEvery;
    try {
        opts.seedKey = seed_key(config_.seedKeyFile.empty() ? config_.dataDir / "seeds.key" : config_.seedKeyFile);
        services_ = std::make_unique<GameServices>(*db_, opts);
    } catch (const std::exception& e) {
        return std::string("seed key: ") + e.what();
    }
    gateway_ = std::make_unique<Gateway>(*services_, config_.answered);
    workers_ = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(1, config_.workers)));
    purge_ = std::make_unique<asio::steady_timer>(asio::make_strand(workers_->get_executor()));
    purgeSessions();
    net::HttpConfig hc;
    hc.tcp.host = config_.host;
    hc.tcp.port = config_.port;
    hc.tcp.ioThreads = config_.ioThreads;
    hc.tcp.maxConnections = config_.maxConnections;
    hc.idleTimeout = config_.idleTimeout;
    // A body stalled midway must stay stalled: the connection's idle close would end it as a
    // broken transfer long before a client's own limit could be seen.
    if (config_.stallAssets == WebConfig::AssetStall::MidBody) hc.idleTimeout = std::chrono::minutes(10);
    hc.headerTimeout = config_.headerTimeout;
    hc.bodyTimeout = config_.bodyTimeout;
    hc.bodyLimit = config_.maxBody;
    // Calls wait on storage: they run on the workers, never on the I/O threads.
    hc.tcp.stopGrace = config_.stopGrace;
    http_ = std::make_unique<net::HttpServer>(hc, [this](net::HttpRequest&& req, const std::string& peer,
                                                         net::Respond respond) {
        const bool stalls = config_.stallAssets != WebConfig::AssetStall::None && req.method() == http::verb::get &&
                            std::string_view(req.target().data(), req.target().size()).starts_with(kAssetsPrefix);
        if (stalls && config_.stallAssets == WebConfig::AssetStall::BeforeFirstByte) {
            std::lock_guard lock(stalledMutex_);
            stalled_.push_back(std::move(respond));
            return;
        }
        ++inHand_;
        asio::post(*workers_, [this, req = std::move(req), peer, respond = std::move(respond), stalls] {
            net::HttpResponse res = answer(req, peer);
            if (stalls) {
                // The stated length stays and the connection stays open: the rest never comes.
                res.body().resize(res.body().size() / 2);
                res.keep_alive(true);
            }
            if (cut_) {
                // Past the stop grace: whatever this request did stays done, and nobody hears of it.
                ++cutAnswers_;
                rt::log::error(rt::log::event("answer_cut", {{"path", std::string(req.target())}, {"address", peer},
                                                             {"status", std::to_string(res.result_int())}}));
            }
            respond(std::move(res));
            --inHand_;
        });
    });
    if (auto err = http_->start()) return err;
    port_ = http_->port();
    connectionsReading_ = std::make_unique<ops::Reading>(
        "orvanta_web_open_connections", "Connections open on the players' port", prometheus::MetricType::Gauge,
        [this] { return static_cast<double>(connections()); });
    rt::log::info(rt::log::event("listening", {{"url", baseUrl()}}));
    return std::nullopt;
}

std::uint64_t WebServer::callsReceived(const std::string& path) const {
    return services_ ? services_->callsReceived(path) : 0;
}

net::HttpResponse WebServer::answer(const net::HttpRequest& req, const std::string& peer) {
    auto path = net::url_path(std::string_view(req.target().data(), req.target().size()));
    if (!path) return net::make_response(req, http::status::bad_request, "text/plain", "bad path");
    try {
        if (req.method() == http::verb::post && *path == kGatewayPath) return gatewayAnswer(req, peer);
        if (req.method() == http::verb::post &&
            (*path == rooms::proto::kHandReportPath || *path == rooms::proto::kStakePath)) {
            RoomsAnswer a = take_rooms_request(*services_, config_.roomsKey, *path, req.body(),
                                               std::string(req[rooms::proto::kSignatureHeader]));
            if (*path == rooms::proto::kHandReportPath) metrics::hand_report(a.status);
            if (a.status >= 300)  // unsigned ones cost the sender nothing: within the quota
                services_->logRefusal(rt::log::event(
                    "rooms_request_refused", {{"address", peer}, {"path", *path}, {"status", std::to_string(a.status)}}));
            return net::make_response(req, static_cast<http::status>(a.status), "application/json", a.body);
        }
        if (req.method() == http::verb::get && path->starts_with(kAssetsPrefix))
            return send_file(req, resolve_asset(config_.assetsDir, path->substr(std::strlen(kAssetsPrefix))));
        if (req.method() == http::verb::get && is_picture_path(*path)) {
            auto file = resolve_asset(config_.assetsDir, "social_avatar.png");
            return send_file(req, file ? file : resolve_asset(ORVANTA_ASSETS_DIR, "social_avatar.png"));
        }
    } catch (const std::exception& e) {
        rt::log::error(std::string("web host: ") + e.what());
        return net::make_response(req, http::status::internal_server_error, "text/plain", "server error");
    }
    return net::make_response(req, http::status::not_found, "text/plain", "not found");
}

net::HttpResponse WebServer::gatewayAnswer(const net::HttpRequest& req, const std::string& peer) {
    if (gatewayCalls_.fetch_add(1) < config_.refuseFirstCalls)
        return net::make_response(req, http::status::service_unavailable, "text/plain", "away");
    const std::string& body = req.body();
    const std::string client = client_address(peer, std::string(req["X-Forwarded-For"]), config_.trustedProxies);
    GatewayReply reply =
        gateway_->handle(rt::Bytes(body.begin(), body.end()), std::string(req[http::field::cookie]), client);
    net::HttpResponse res = net::make_response(req, static_cast<http::status>(reply.status), reply.contentType,
                                               std::string(reply.body.begin(), reply.body.end()));
    if (!reply.sessionToken.empty())
        res.set(http::field::set_cookie,
                std::string(kSessionCookie) + "=" + reply.sessionToken + "; Path=/; HttpOnly; SameSite=Strict" +
                    (config_.secureCookie ? "; Secure" : ""));
    return res;
}

std::size_t WebServer::connections() const {
    return http_ ? http_->connections() : 0;
}

void WebServer::purgeSessions() {
    try {
        services_->purgeExpired();
    } catch (const std::exception& e) {
        rt::log::error(std::string("web host: purge of expired sessions and sign-in failures: ") + e.what());
    }
    // Not again once stopping: a purge whose timer had fired just before the stop's cancel
    // reached it would otherwise arm it anew, and the workers' join would wait on it for ever.
    if (stopping_) return;
    purge_->expires_after(config_.sessionPurgeInterval);
    purge_->async_wait([this](boost::system::error_code ec) {
        if (!ec) purgeSessions();
    });
}

std::optional<std::string> WebServer::unready() {
    if (stopping_) return "stopping";
    if (!db_ || !services_) return "not started";
    try {
        db_->query("SELECT 1");
    } catch (const std::exception& e) {
        return std::string("storage unreachable: ") + e.what();
    }
    if (services_->hashQueueFull()) return "sign-in queue full";
    return std::nullopt;
}

void WebServer::stop() {
    if (!http_ || stopping_.exchange(true)) return;
    const auto began = std::chrono::steady_clock::now();
    const std::size_t inHand = inHand_, open = http_->connections();
    rt::log::info(rt::log::event("stop_begun", {{"requests_in_hand", std::to_string(inHand)},
                                                {"connections", std::to_string(open)},
                                                {"grace_ms", std::to_string(config_.stopGrace.count())}}));
    if (purge_) asio::post(purge_->get_executor(), [this] { purge_->cancel(); });
    {
        // What stallAssets held back is never answered: let go of it first.
        std::lock_guard lock(stalledMutex_);
        stalled_.clear();
    }
    // Stops accepting, lets every connection finish the exchange in hand (up to the grace).
    http_->stop();
    // The I/O threads are gone; an answer the workers still make reaches nobody (each is logged).
    cut_ = true;
    const std::size_t unanswered = inHand_;
    if (workers_) workers_->join();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    rt::log::info(rt::log::event("stop_ended", {{"answered", std::to_string(inHand - std::min(inHand, unanswered))},
                                                {"cut", std::to_string(unanswered)},
                                                {"cut_after_work", std::to_string(cutAnswers_.load())},
                                                {"ms", std::to_string(ms.count())}}));
}

}  // namespace web
