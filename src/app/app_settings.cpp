/*
 * Registers the app's settings, the general desktop ones first and then its own, each as a key, a
 * default held as text and a help line. Other code finds a setting by its key string, so a key
 * renamed here must be renamed at its readers too, as with the one practice_choice uses. An empty
 * default often stands for a choice made elsewhere, which the help line then names.
 */
#include "app_settings.hpp"

#include "package_digests.hpp"
#include "runtime/desktop_settings.hpp"
#include "runtime/install_paths.hpp"

void define_app_settings(rt::Settings& s) {
    rt::define_desktop_settings(s);
    s.define("web_host", "",
             "game server and asset server address (http://host:port); empty starts the embedded servers");
    s.define("server_clock", "",
             "embedded web host: seconds since the epoch it takes as now (tests fix it); empty: the real clock");
    // In milliseconds, so the default is 15 seconds; ad_seconds and launch_step_seconds below
    // count whole seconds.
    s.define("http_timeout_ms", "15000", "how long a server call may take before it counts as failed");
    s.define("store_link", "https://orvanta.example/store", "store listing link used in share posts");
    s.define("web_link", "https://orvanta.example", "generic web link used in share posts");
    s.define("ad_sdk_key", "orvanta-ads-7Qm2Xr9Lk4Vb8Nc1Zp6Hs3Wd5Jf0Gt7Ry2Ue9Io4Pa1Sd8Fg",
             "advertising SDK key (60 characters)", true);
    s.define("ad_sdk", "simulated", "advertising network on this platform: simulated (in-app advert panel) or off");
    s.define("ad_seconds", "5", "simulated advertising: seconds an advert runs before it can be closed");
    s.define("ad_reward", "5", "simulated advertising: network currency earned by watching an advert");
    s.define("secret_store", "auto",
             "where the remembered password is kept: auto (the desktop's secret store when one is running, "
             "else a file only the user can read) or file");
    // The limit is for each step, not the whole launch: three steps of 8 seconds each pass
    // although they add up to 24. A download may also run longer than 10 seconds as long as new
    // bytes keep coming.
    s.define("launch_step_seconds", "10",
             "how long each step of a game launch (room server connect, zone login, lobby join, art "
             "download without new bytes) may take before the player is sent back to the lobby");
    s.define("push_sdk", "simulated", "push service on this platform: simulated or off");
    // The ids here and below are text like every other default, so their digits are kept exactly
    // as written.
    s.define("push_app_id", "4f1c2a9e-7b3d-4c8e-9a12-5d6e7f809a1b", "push service application id");
    s.define("push_sender_number", "104938572610", "push sender number (12 digits)");
    s.define("fb_app_id", "7319045288163421", "social network application id (16 digits)");
    s.define("fb_page_id", "284716093385120", "social network page id");
    // Both digests are fixed when the app is compiled, so a changed art package needs a new value
    // here. The key says mankatha where the help line says Andar Bahar; readers must ask for the
    // key.
    s.define("package_sha256_mankatha", ORVANTA_PACKAGE_SHA256_MANKATHA, "SHA-256 of the Andar Bahar art package");
    s.define("package_sha256_blackjack", ORVANTA_PACKAGE_SHA256_BLACKJACK, "SHA-256 of the blackjack art package");
    s.define("social_key", "",
             "key the social network and the embedded web host share (empty: a random one kept with the "
             "player's data)",
             true);
    s.define("social_sdk", "simulated", "social network on this platform: simulated (in-app dialogs) or off");
    s.define("fb_graph_host", "", "host of the social network's profile pictures (empty: the simulated network's, served by the web host)");
    s.define("fb_profile_id", "100004217", "simulated network: the player's id");
    s.define("fb_profile_name", "Ann Lee", "simulated network: the player's name");
    s.define("fb_profile_email", "ann.lee@example.com", "simulated network: the player's e-mail");
    s.define("fb_profile_gender", "female", "simulated network: the player's gender");
    // A comma-separated list, two friends by default.
    s.define("fb_friend_ids", "100004300,100004301", "simulated network: the friends an invitation reaches");
    // The two scripted seeds have different forms: this one is 64 hex digits, which is 32 bytes,
    // while server_round_seed is a plain number, so a value for one does not fit the other.
    s.define("server_deal_seed", "",
             "embedded web host, for scripted plays: the seed of every Andar Bahar game (64 hex digits)");
    s.define("server_round_seed", "",
             "embedded web host, for scripted plays: the seed every solitaire round is dealt from (a number)");
    // A seed is revealed only when it is replaced, so a larger number makes a player wait longer
    // to see it, and 0 means it is not revealed by count at all.
    s.define("seed_rotate_every", "100",
             "embedded web host: rounds a player's server seed deals before it is revealed and replaced (0: never)");
    s.define("server_stall_assets", "",
             "embedded web host, for scripted plays: \"true\" takes art package requests and never answers them; "
             "\"midway\" sends the first half of each package and then nothing");
    s.define("server_away_calls", "",
             "embedded web host, for scripted plays: the first N server calls are answered as if it were away");
    s.define("server_data_dir", "",
             "embedded web host: the folder of its database (empty: `server` in the player's data folder)");
    // A port that accepts and stays silent tests waiting for an answer, which a refused connection
    // would not, as that fails at once.
    s.define("room_silent", "",
             "tests: \"true\" puts a port that takes connections and never answers in place of the embedded room "
             "server");
    s.define("status_line", "off",
             "on: the bottom-left status line shows the app's progress texts (a developer's aid); off: only "
             "the notices a player needs");
    // Holds only until practice_choice::restore finds a kept choice and overwrites it. That code
    // compares and stores exactly "on" and "off", so other spellings would not survive there.
    s.define("solitaire_practice", "off", "on: solitaire tables deal only winnable deals, for no coins");
    s.define("solitaire_drag", "off",
             "on: solitaire cards and runs can also be dragged to where they go (taps play as ever); off: taps only");
    // The defaults of art_dir, sound_dir and room_config are worked out by installed_or when this
    // function runs, with a compiled-in path as its second argument.
    s.define("art_dir", rt::installed_or("art", ORVANTA_ART_DIR), "folder of the app's own art");
    s.define("sound_dir", rt::installed_or("sounds", ORVANTA_SOUND_DIR),
             "folder of the game's sounds (made by the build)");
    s.define("room_config", rt::installed_or("config.xml", ORVANTA_ROOM_CONFIG),
             "the room server's configuration file (config.xml); the embedded room server writes its own");
    s.define("room_fixed_shoe", "",
             "tests: the embedded room server deals these cards first, as \"suit:rank ...\" (empty: shuffled)");
}
