#pragma once
// Starts a game whose table art is downloaded: fetches its art package from the asset server
// with progress on the blocking overlay, checks the package's SHA-256 against the configured
// value, joins its art to the app's library and places it, then starts the game. A launch
// that fails puts the player back in the lobby with a message; the overlay never stays up.

#include <memory>
#include <string>

#include "runtime/clip.hpp"
#include "runtime/http_client.hpp"
#include "runtime/scheduler.hpp"

class start_blackJack;

class MiniGameLauncher : public std::enable_shared_from_this<MiniGameLauncher> {
public:
    /// Starts the launch of "mangatha" or "blackjack" at once.
    static std::shared_ptr<MiniGameLauncher> create(const std::string& game);
    ~MiniGameLauncher();

    const std::string& game() const { return game_; }
    /// The game the lobby's `button` launches ("blackjack_mc" → "blackjack"); nullptr for none.
    static const char* gameOfButton(const std::string& button);
    /// What the game posts to the lobby when it closes ("Close Blackjack").
    const char* closeMessage() const { return kind_.closeMessage; }
    /// A download progress report (the HTTP client's, or a test's).
    void onProgress(std::uint64_t received, std::uint64_t expected);

    /// The largest package taken, with or without a stated size.
    static constexpr std::uint64_t kMaxPackageBytes = 64ull << 20;
    /// However steadily bytes come, a download is given up on after this long.
    static constexpr long kMaxDownloadMs = 30L * 60 * 1000;
    /// What the progress line says once no byte has come for a while: the figure it showed
    /// and the seconds left before the download is given up on.
    static std::string silentText(const std::string& shown, int secondsLeft);

private:
    /// What differs between the downloaded games: one row each in the launcher's table.
    struct Kind {
        const char* game;           ///< the name the lobby launches it by
        const char* lobbyButton;    ///< the lobby's tile that launches it
        const char* displayName;    ///< as the player reads it in messages
        const char* packagePath;    ///< where its art package lies on the asset server
        const char* digestSetting;  ///< the setting holding the package's SHA-256
        const char* contentClass;   ///< the package's class that holds the table
        const char* closeMessage;   ///< posted to the lobby when the game closes
        void (MiniGameLauncher::*launch)();
        void (MiniGameLauncher::*artReady)(const rt::Element::Ptr& content);
    };
    /// The row of `game`; nullptr for a game the launcher does not know.
    static const Kind* kindOf(const std::string& game);
    explicit MiniGameLauncher(const Kind& kind) : kind_(kind), game_(kind.game) {}
    void launchMangatha();
    /// The room link reports its own failures (and takes the player back); the launcher
    /// follows it from connection to the table room list.
    void launchBlackjack();
    void onLinkConnected(rt::Event& e);
    void onLinkRoomJoin(rt::Event& e);
    void onLinkRoomList(rt::Event& e);
    void onRoomChosen(rt::Event& e);
    /// The room list's Back: to the lobby, as the table's own back button leads.
    void onRoomListBack(rt::Event& e);
    void artReadyBlackjack(const rt::Element::Ptr& content);
    void download();
    void onDownloaded(const rt::HttpResponse& r);
    void artReadyMangatha(const rt::Element::Ptr& content);
    /// Back to the lobby: overlay down, the reason in the lobby's message line, the game's
    /// close message posted so the lobby forgets this launch.
    void fail(const std::string& reason);

    const Kind& kind_;
    std::string game_;
    std::uint64_t transfer_ = 0;
    bool downloading_ = false;
    bool followProgress_ = true;
    std::uint64_t received_ = 0;
    void onSilenceTick(rt::Event& e);
    std::unique_ptr<rt::Timer> silence_;  // while downloading: notices when bytes stop coming
    double lastByteMs_ = 0;
    std::string shown_;      // the progress figure last written
    bool artAsked_ = false;  // the lobby room is joined once; table rooms raise ROOM_JOIN too
    /// The blackjack visit once the table art is up (lives as long as this launch).
    std::shared_ptr<start_blackJack> blackjack_;
};
