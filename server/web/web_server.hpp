#pragma once
// orvanta-server: the app's web host. The AMF gateway and the asset files, over HTTP.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "security.hpp"

namespace httplib {
class Server;
}

namespace web {

inline const char* kGatewayPath = "/amfphp-2.2.1/Amfphp/index.php";
inline const char* kAssetsPrefix = "/lumvex_assets/";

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
    std::size_t maxBody = 1 << 20;
    int threads = 8;
    /// Seconds since the epoch; empty: the wall clock. (The headless game puts its own
    /// virtual clock here, so that rounds take as long for the host as for the player.)
    std::function<std::int64_t()> now;
    /// The seed of each new solitaire round; empty: a random one. (Tests fix the deal.)
    std::function<std::uint64_t()> roundSeed;
    /// Tests and scripted plays only: every Andar Bahar game gets this seed (64 hex digits)
    /// instead of a fresh random one.
    std::string fixedDealSeed;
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
    /// Opens the storage, binds and starts serving on a thread of its own. Gives an error
    /// text when it could not.
    std::optional<std::string> start();
    void stop();
    int port() const { return port_; }
    std::string baseUrl() const { return "http://" + config_.host + ":" + std::to_string(port_); }

private:
    WebConfig config_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<GameServices> services_;
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

/// The file under `root` that `relative` names, or nullopt when it would leave `root`, is
/// not a regular file, or does not exist.
std::optional<std::filesystem::path> resolve_asset(const std::filesystem::path& root, const std::string& relative);

}  // namespace web
