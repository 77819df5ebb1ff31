#pragma once
// orvanta-server: the app's web host. The AMF gateway and the asset files, over HTTP.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/value.hpp"
#include <vector>

#include "metrics.hpp"
#include "house_rules.hpp"
#include "security.hpp"

namespace boost::asio {
class thread_pool;
}
#include "http_server.hpp"

namespace web {

inline const char* kGatewayPath = "/amfphp-2.2.1/Amfphp/index.php";
inline const char* kAssetsPrefix = "/lumvex_assets/";
/// The longest move log a solitaire result may carry and 16 KiB for the rest of the report.
inline constexpr std::size_t kMaxRequestBody = house::kMaxSolitaireLog + 16 * 1024;

struct WebConfig {
    std::string host = "127.0.0.1";
    int port = 0;  ///< 0: any free port
    std::filesystem::path dataDir;
    /// When set, a PostgreSQL connection string; otherwise SQLite in dataDir.
    std::string postgres;
    std::filesystem::path assetsDir;
    HashCost hashCost = HashCost::Interactive;
    std::string socialKey;
    /// The key the room server signs its hand reports with; empty: no reports are taken.
    std::string roomsKey;
    /// The largest request body: a result report with the longest move log the host replays
    /// fits, and little more.
    std::size_t maxBody = kMaxRequestBody;
    /// Password hashes at once (0: one a core).
    std::size_t hashThreads = 0;
    /// Hashes one client address may have running or waiting at once.
    std::size_t hashesPerAddress = 4;
    /// Threads that only move bytes; they never wait on storage.
    int ioThreads = 2;
    /// Threads that answer calls: they wait on storage and on password hashing, and a group
    /// commit gathers what they have in hand, so there are many.
    int workers = 256;
    std::size_t maxConnections = 20000;
    /// Reverse proxies whose X-Forwarded-For names the client (exact addresses); none: the
    /// connection's own address is the client's.
    std::vector<std::string> trustedProxies;
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds headerTimeout{5000};
    std::chrono::milliseconds bodyTimeout{10000};
    /// On stop, how long the requests in hand may take to be answered before they are cut.
    std::chrono::milliseconds stopGrace{10000};
    /// The players reach this host through HTTPS (a TLS-terminating proxy): the session cookie
    /// is marked Secure, so a browser never sends it in the clear.
    bool secureCookie = false;
    /// How often expired sessions and sign-in failures past their window are removed.
    std::chrono::milliseconds sessionPurgeInterval{10 * 60 * 1000};
    /// Seconds since the epoch; empty: the wall clock. (The headless game puts its own
    /// virtual clock here, so that rounds take as long for the host as for the player.)
    std::function<std::int64_t()> now;
    /// The seed of each new solitaire round; empty: from the player's committed seeds. (Tests fix the deal.)
    std::function<std::uint64_t()> roundSeed;
    /// The file of the key that seals server seeds at rest (64 hex digits); empty: `seeds.key`
    /// in the data folder, made at the first start. Hosts sharing a database share the file.
    std::filesystem::path seedKeyFile;
    /// Rounds a player's server seed deals before it is rotated by itself (0: never by itself).
    std::int64_t rotateEvery = 100;
    /// Tests and scripted plays only: every Andar Bahar game gets this seed (64 hex digits)
    /// instead of a fresh random one.
    std::string fixedDealSeed;
    /// What each game pays (the house's own payouts by default); blackjack's bounds what the
    /// room server's hand reports may return.
    ::rules::Payouts payouts;
    /// Tests and scripted plays only: asset requests are taken and never answered (BeforeFirstByte),
    /// or answered with their headers and the first half of the body and then nothing more
    /// (MidBody), so that a client's time limit can be seen at work.
    enum class AssetStall { None, BeforeFirstByte, MidBody };
    AssetStall stallAssets = AssetStall::None;
    /// Tests and scripted plays only: the first this many gateway calls are answered 503, as
    /// if the game server were away.
    std::size_t refuseFirstCalls = 0;
    /// Tests and scripted plays only: told every call the gateway answers, with its request and
    /// its answer (a check that no answer tells what it should not reads them).
    std::function<void(const std::string& call, const rt::Record& request, const rt::Value& answer)> answered;
};

class Db;
/// The storage `config` names: PostgreSQL when set, else SQLite in its data folder.
std::unique_ptr<Db> open_storage(const WebConfig& config);
class GameServices;
class Gateway;

class WebServer {
public:
    explicit WebServer(WebConfig config);
    ~WebServer();
    /// Opens the storage, binds and starts serving on threads of its own. Gives an error
    /// text when it could not.
    std::optional<std::string> start();
    /// Takes no new connection, answers the requests in hand (waiting up to the stop grace), closes
    /// every connection and waits for the workers; logs what it answered and what it cut.
    void stop();
    /// nullopt when it can do its work now, else why not: stopping, storage unreachable, the
    /// password hashes' queue full.
    std::optional<std::string> unready();
    int port() const { return port_; }
    /// Connections open now.
    std::size_t connections() const;
    /// Calls of `path` the services have received since start() (0 before it).
    std::uint64_t callsReceived(const std::string& path) const;
    std::string baseUrl() const { return "http://" + config_.host + ":" + std::to_string(port_); }

private:
    /// `peer`: the client's address.
    net::HttpResponse answer(const net::HttpRequest& req, const std::string& peer);
    net::HttpResponse gatewayAnswer(const net::HttpRequest& req, const std::string& peer);
    /// Removes expired sessions, then again after the interval.
    void purgeSessions();

    WebConfig config_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<GameServices> services_;
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<boost::asio::thread_pool> workers_;
    std::unique_ptr<boost::asio::steady_timer> purge_;  ///< on a strand of the workers
    std::unique_ptr<net::HttpServer> http_;
    /// The answers stallAssets holds back, dropped unsent at shutdown.
    std::mutex stalledMutex_;
    std::vector<net::Respond> stalled_;
    std::atomic<std::size_t> gatewayCalls_{0};
    std::unique_ptr<ops::Reading> connectionsReading_;
    int port_ = 0;
    /// Requests handed to the workers and not yet answered.
    std::atomic<std::size_t> inHand_{0};
    std::atomic<bool> stopping_{false};
    /// Set once the stop grace is over: an answer made after it reaches nobody.
    std::atomic<bool> cut_{false};
    std::atomic<std::size_t> cutAnswers_{0};
};

/// The file under `root` that `relative` names, or nullopt when it would leave `root`, is
/// not a regular file, or does not exist.
std::optional<std::filesystem::path> resolve_asset(const std::filesystem::path& root, const std::string& relative);

}  // namespace web
