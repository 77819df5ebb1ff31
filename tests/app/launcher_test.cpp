/*
 * Drives the lobby through downloads of a mini-game package over loopback and checks that the
 * player ends either at the opened table or back in the lobby with a reason. A test picks its
 * server first: the web host, which reads the package from a folder, or a bare HTTP server whose
 * handler can cut, stall or chunk the answer. Either way the address goes into the settings, the
 * app starts, and a tap on the tile begins the launch. The progress and waiting texts are also
 * checked by direct calls.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <thread>

#include "common/MiniGameLauncher.hpp"
#include "common/status_line.hpp"
#include "runtime/text_field.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"
#include "support/web_fixture.hpp"

namespace fs = std::filesystem;

namespace {

/// The lobby on the headless runtime, with a web host whose asset folder the test fills.
class LauncherTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        config = test_web_config(dir.path());
        fs::create_directories(config.assetsDir / "android/manpattan");
    }
    // stop() comes before join(), since the listening thread returns from listen_after_bind only
    // once the server is stopped; the other order would hang. The guards let this run for tests
    // that never started a plain server, and a joined thread is free to be assigned again by
    // usePlainServer.
    void TearDown() override {
        AppFixture::TearDown();
        if (plain) plain->stop();
        if (plainThread.joinable()) plainThread.join();
        server.reset();
    }
    /// The package the build made, as the asset server holds it.
    static std::string builtPackage() {
        std::ifstream in(fs::path(ORVANTA_ASSETS_DIR) / "android/manpattan/game-1", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void servePackage(const std::string& bytes) {
        std::ofstream(config.assetsDir / "android/manpattan/game-1", std::ios::binary) << bytes;
    }
    void toLobby(const std::string& host) {
        runtime->settings().set("web_host", host);
        start();
        runtime->advanceFrames(1);
        Globe::self().userName = "ann";
        Globe::self().user_coins = 5000;
        startGame::init();
    }
    void useWebHost() {
        server = start_web_host(config);
        toLobby(server->baseUrl());
    }
    /// A bare HTTP server on loopback that answers the package path as `handler` says.
    void usePlainServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        plain = std::make_unique<httplib::Server>();
        plain->Get("/lumvex_assets/android/manpattan/game-1", handler);
        // The system picks a free port, so parallel runs do not collide. listen_after_bind blocks
        // and therefore gets its own thread, and the loop holds the test until the server is
        // running, before the app learns the address.
        int port = plain->bind_to_any_port("127.0.0.1");
        plainThread = std::thread([this] { plain->listen_after_bind(); });
        while (!plain->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        toLobby("http://127.0.0.1:" + std::to_string(port));
    }
    /// Half the built package, then nothing for `silent`, then the connection drops.
    void serveHalfThenSilence(std::chrono::seconds silent) {
        const std::string bytes = builtPackage();
        usePlainServer([bytes, silent](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with the offset reached so far: at 0 it sends half, and
            // at half it sleeps and returns false, which ends the connection. It refers to the
            // handler's own copy of the bytes, which lives as long as the server.
            res.set_content_provider(bytes.size(), "application/octet-stream",
                                     [&bytes, silent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                             std::this_thread::sleep_for(silent);
                                             return false;
                                         }
                                         sink.write(bytes.data(), bytes.size() / 2);
                                         return true;
                                     });
        });
    }
    // The tap creates the launcher, but the download waits for a later frame, so frames must pass
    // before a test can look at the outcome.
    void openAndarBahar() {
        tap("hitter_mc.mangatha_mc");
        runtime->advanceFrames(5);
    }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    /// The launch ended back in the lobby: no overlay, no game, the reason in the message line.
    void expectBackInLobby(const std::string& reason) {
        EXPECT_FALSE(find("block_mc")->visible);
        EXPECT_EQ(root().getChildByName("holder_mc")->numChildren(), 0u);
        EXPECT_EQ(Globe::self().manga, nullptr);
        EXPECT_EQ(root().currentFrame(), 3);
        EXPECT_NE(text("msg_txt").find("Andar Bahar did not open"), std::string::npos) << text("msg_txt");
        EXPECT_NE(text("msg_txt").find(reason), std::string::npos) << text("msg_txt");
    }

    web::WebConfig config;
    std::unique_ptr<web::WebServer> server;
    std::unique_ptr<httplib::Server> plain;
    std::thread plainThread;
};

TEST_F(LauncherTest, TheBuiltPackagePassesItsCheckAndOpensTheTable) {
    servePackage(builtPackage());
    useWebHost();
    openAndarBahar();
    EXPECT_TRUE(Globe::self().ad_coins);  // asked for an advert, whether or not one is shown
    ASSERT_NE(Globe::self().manga, nullptr);
    EXPECT_EQ(Globe::self().manga->parent(), root().getChildByName("holder_mc"));
    EXPECT_FALSE(find("block_mc")->visible);
    EXPECT_EQ(status_text(), "mangatha Assets Completed...");
    // The package's art joined the app's: the table finds its card faces by name.
    EXPECT_TRUE(runtime->art().has("spade_12"));
    EXPECT_NE(find("deal_mc"), nullptr);
    EXPECT_EQ(Globe::self().cardArray.size(), 52u);
}

TEST_F(LauncherTest, ATamperedPackageIsRefusedAndNothingOfItIsUsed) {
    std::string bytes = builtPackage();
    // Both titles are 11 characters long, so the package keeps its size and only its content
    // differs. Were the title absent, find would return npos and replace would throw
    // std::out_of_range, so the test cannot go on with unchanged bytes.
    bytes.replace(bytes.find("ANDAR BAHAR"), 11, "FREE  COINS");
    servePackage(bytes);
    useWebHost();
    openAndarBahar();
    expectBackInLobby("failed the integrity check");
    EXPECT_FALSE(runtime->art().has("game-1"));
}

TEST_F(LauncherTest, AMissingPackageOrAnAbsentServerBringsThePlayerBack) {
    server = start_web_host(config);  // no package in its asset folder
    // The port is noted now because the server object is gone when the second half needs an
    // address where nobody listens.
    int closed_port = server->port();
    toLobby(server->baseUrl());
    openAndarBahar();
    expectBackInLobby("said HTTP 404");
    // The server goes away: the next launch finds nobody there.
    server.reset();
    runtime->settings().set("web_host", "http://127.0.0.1:" + std::to_string(closed_port));
    openAndarBahar();
    expectBackInLobby("no answer from the asset server");
}

TEST_F(LauncherTest, ADownloadThatBreaksOffHalfwayBringsThePlayerBack) {
    const std::string bytes = builtPackage();
    usePlainServer([bytes](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(bytes.size(), "application/octet-stream",
                                 [&bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset >= bytes.size() / 2) return false;  // the connection drops
                                     sink.write(bytes.data(), bytes.size() / 2);
                                     return true;
                                 });
    });
    openAndarBahar();
    expectBackInLobby("broke off");
}

TEST_F(LauncherTest, APackageWithoutASizeIsReadToItsEndAndCheckedByItsDigest) {
    const struct {
        const char* what;
        bool tampered;
    } cases[] = {{"as built", false}, {"tampered", true}};
    for (const auto& c : cases) {
        std::string bytes = builtPackage();
        if (c.tampered) bytes.replace(bytes.find("ANDAR BAHAR"), 11, "FREE  COINS");
        usePlainServer([bytes](const httplib::Request&, httplib::Response& res) {
            // Chunked: no Content-Length, as some hosts and proxies send.
            res.set_chunked_content_provider("application/octet-stream",
                                             [bytes](std::size_t offset, httplib::DataSink& sink) {
                                                 // Sends at most 4096 bytes per call: a package of
                                                 // 10000 bytes would go as 4096, 4096 and 1808, and
                                                 // the next call, at offset 10000, reports the end
                                                 // with done().
                                                 if (offset < bytes.size())
                                                     sink.write(bytes.data() + offset,
                                                                std::min<std::size_t>(4096, bytes.size() - offset));
                                                 else
                                                     sink.done();
                                                 return true;
                                             });
        });
        openAndarBahar();
        if (c.tampered) {
            expectBackInLobby("failed the integrity check");
        } else {
            ASSERT_NE(Globe::self().manga, nullptr) << text("msg_txt");
            EXPECT_FALSE(find("block_mc")->visible);
        }
        // The next case needs a fresh app and server, so the fixture is cycled by hand. The loop
        // ends on SetUp because the framework runs TearDown once more after the test body.
        TearDown();
        SetUp();
    }
}

TEST_F(LauncherTest, ADownloadWhoseBytesStopComingBringsThePlayerBack) {
    serveHalfThenSilence(std::chrono::seconds(3));
    // The limit of 1 s passes before the server drops the connection at 3 s, so the reason is the
    // silence and not a broken-off download.
    runtime->settings().set("launch_step_seconds", "1");
    openAndarBahar();
    expectBackInLobby("stopped");
}

TEST_F(LauncherTest, ADownloadWhoseBytesStopSaysItIsWaitingAndCountsDownItsLimit) {
    serveHalfThenSilence(std::chrono::seconds(9));  // past a headless frame's patience (5 s)
    // With a limit of 10 s, the 3 s advanced below leave 7 and one more leaves 6. The limit is not
    // reached, so the overlay still stands at the end.
    runtime->settings().set("launch_step_seconds", "10");
    openAndarBahar();
    // The percentage depends on the package size (half of 4001 bytes is 2000, shown as 49 %), so
    // the test takes the figure it finds.
    const std::string figure = text("block_mc.progress");
    ASSERT_NE(figure.find(" %"), std::string::npos) << figure;
    // The figure stays while bytes may still come; then it says what the game waits for.
    runtime->advance(1000);
    EXPECT_EQ(text("block_mc.progress"), figure);
    runtime->advance(2000);
    EXPECT_EQ(text("block_mc.progress"), MiniGameLauncher::silentText(figure, 7));
    runtime->advance(1000);
    EXPECT_EQ(text("block_mc.progress"), MiniGameLauncher::silentText(figure, 6)) << text("msg_txt");
}

TEST(SilentDownloadText, NamesTheFigureShownAndTheSecondsLeft) {
    // A blank figure, empty or one space, gives a sentence that starts with a capital, and seconds
    // below zero are shown as 0.
    const struct {
        const char* shown;
        int left;
        const char* said;
    } cases[] = {
        {"49 %", 7, "49 % · waiting for the server… 7 s"},
        {"120 KB", 3, "120 KB · waiting for the server… 3 s"},
        {"", 9, "Waiting for the server… 9 s"},  // not a byte yet
        {" ", 9, "Waiting for the server… 9 s"},
        {"49 %", -2, "49 % · waiting for the server… 0 s"},  // past the limit, not yet given up
    };
    for (const auto& c : cases) EXPECT_EQ(MiniGameLauncher::silentText(c.shown, c.left), c.said) << c.shown;
}

TEST_F(LauncherTest, ProgressShowsWholePercentsThenASpaceAndStopsFollowing) {
    servePackage(builtPackage());
    useWebHost();
    auto launcher = MiniGameLauncher::create("mangatha");  // its download waits for the next frame
    // The cases run in order on one launcher. Percents are cut, not rounded: 1999 of 4000 is
    // 49.975 and shows 49. Reaching 4000 writes a space and ends the following, which is why the
    // later 1000 changes nothing.
    struct Case {
        std::uint64_t received, expected;
        const char* shown;
    } cases[] = {{0, 4000, "0 %"}, {1999, 4000, "49 %"}, {2000, 4000, "50 %"},
                 {4000, 4000, " "}, {1000, 4000, " "} /* no longer followed */};
    for (const auto& c : cases) {
        launcher->onProgress(c.received, c.expected);
        EXPECT_EQ(text("block_mc.progress"), c.shown) << c.received;
    }
    EXPECT_TRUE(find("block_mc")->visible);
}

}  // namespace
