#include "common/MiniGameLauncher.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "MiniGame/BlackJack/start_blackJack.hpp"
#include "MiniGame/Mankatha/Mangatha.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"
#include "common/ads/conn_listener.hpp"
#include "common/status_line.hpp"
#include "runtime/list_control.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
rt::Clip* root() {
    return Globe::self().realStage;
}
rt::Runtime* runtime() {
    return root() ? root()->runtime() : nullptr;
}
void show_block(bool on) {
    if (rt::Clip* r = root())
        if (rt::Element* b = r->getChildByName("block_mc")) b->visible = on;
}
/// Past this without a byte the progress line says it is waiting.
constexpr double kSilentMs = 2000;
void write_progress(const std::string& text) {
    if (rt::Clip* r = root())
        if (rt::Element* b = r->getChildByName("block_mc"))
            if (auto* t = dynamic_cast<rt::TextField*>(b->findDescendant("progress"))) t->text = text;
}
}  // namespace

const MiniGameLauncher::Kind* MiniGameLauncher::kindOf(const std::string& game) {
    // A new downloaded game is a row here (and its launch and art-ready steps).
    static const Kind kinds[] = {
        {"blackjack", "blackjack_mc", "Blackjack", "/lumvex_assets/android/blackjack/table1",
         "package_sha256_blackjack", "table1", "Close Blackjack", &MiniGameLauncher::launchBlackjack,
         &MiniGameLauncher::artReadyBlackjack},
        {"mangatha", "mangatha_mc", "Andar Bahar", "/lumvex_assets/android/manpattan/game-1", "package_sha256_mankatha",
         "game-1", "Close Mangatha", &MiniGameLauncher::launchMangatha, &MiniGameLauncher::artReadyMangatha},
    };
    for (const Kind& k : kinds)
        if (game == k.game || game == k.lobbyButton) return &k;
    return nullptr;
}

const char* MiniGameLauncher::gameOfButton(const std::string& button) {
    const Kind* kind = kindOf(button);
    return kind && button == kind->lobbyButton ? kind->game : nullptr;
}

std::shared_ptr<MiniGameLauncher> MiniGameLauncher::create(const std::string& game) {
    const Kind* kind = kindOf(game);
    if (!kind || game != kind->game) throw std::invalid_argument("no downloaded game " + game);
    std::shared_ptr<MiniGameLauncher> l(new MiniGameLauncher(*kind));
    (l.get()->*kind->launch)();
    return l;
}

std::string MiniGameLauncher::silentText(const std::string& shown, int secondsLeft) {
    std::string wait = "waiting for the server… " + std::to_string(std::max(0, secondsLeft)) + " s";
    bool figure = !shown.empty() && shown != " ";
    if (!figure) wait[0] = 'W';
    return figure ? shown + " · " + wait : wait;
}

void MiniGameLauncher::onSilenceTick(rt::Event&) {
    rt::Runtime* rt = runtime();
    if (!rt || !downloading_ || !followProgress_) {
        if (silence_) silence_->stop();
        return;
    }
    double idle = rt->scheduler().nowMs() - lastByteMs_;
    if (idle < kSilentMs) return;
    int limit = rt->settings().getInt("launch_step_seconds");
    write_progress(silentText(shown_, (limit > 0 ? limit : 10) - static_cast<int>(std::lround(idle / 1000))));
}

MiniGameLauncher::~MiniGameLauncher() {
    if (silence_) silence_->stop();
    if (downloading_)
        if (rt::Runtime* rt = runtime()) rt->http().cancel(transfer_);
    if (auto& link = Globe::self().Global_Link) link->detachAll(this);
    if (rt::Clip* r = root())
        for (const char* part : {"selectionList_mc.roomList", "selectionList_mc.back_btn"})
            if (auto* e = r->findPath(part)) e->detachAll(this);
}

void MiniGameLauncher::launchMangatha() {
    write_status("Mini Game Launcher...");
    download();
    show_block(true);
    Globe& g = Globe::self();
    g.ad_coins = true;
    if (g.connection_listen) g.connection_listen->playAds();
}

void MiniGameLauncher::launchBlackjack() {
    write_status("Mini Game Launcher...");
    auto link = std::make_shared<RoomLink>();
    Globe::self().Global_Link = link;
    link->addEventListener(RoomLink::CONNECTED, this, &MiniGameLauncher::onLinkConnected);
    link->addEventListener(RoomLink::ROOM_JOIN, this, &MiniGameLauncher::onLinkRoomJoin);
    show_block(true);
}

void MiniGameLauncher::onLinkConnected(rt::Event&) {
    if (auto& link = Globe::self().Global_Link) link->userNameReceive(Globe::self().userName.value_or(""), "BlackJack");
}

void MiniGameLauncher::onLinkRoomJoin(rt::Event&) {
    if (artAsked_) return;
    artAsked_ = true;
    write_status("Load Graphics...");
    download();
}

void MiniGameLauncher::artReadyBlackjack(const rt::Element::Ptr& content) {
    rt::Element* table = content->getChildByName("table_mc");
    rt::Clip* r = root();
    if (!table || !r) {
        fail("its art has no table");
        return;
    }
    show_block(false);
    write_status("Load Art Assets Completed...");
    rt::Element::Ptr keep = table->shared_from_this();
    content->removeChild(table);
    table->x = 0;
    table->y = 0;
    Globe& g = Globe::self();
    g.table_obj = table;
    table->modal = rt::Modal::Covers;  // the lobby beneath never hears a tap on the table
    if (rt::Element* holder = r->getChildByName("holder_mc")) holder->addChild(keep);
    if (rt::Element* panel = r->getChildByName("selectionList_mc")) {
        panel->visible = true;
        r->bringToFront(panel);
        if (rt::Runtime* rt = runtime()) rt->tweens().slide(*panel, 250, 200, 0.5, rt::ease::quartOut);
    }
    if (auto& link = g.Global_Link) {
        link->addEventListener(RoomLink::LINK_ROOM_LIST, this, &MiniGameLauncher::onLinkRoomList);
        link->linkData();
    }
    blackjack_ = std::make_shared<start_blackJack>();
}

void MiniGameLauncher::onLinkRoomList(rt::Event&) {
    if (rt::Clip* r = root())
        if (auto* list = r->findPath("selectionList_mc.roomList")) {
            list->addEventListener(rt::LIST_CHANGE, this, &MiniGameLauncher::onRoomChosen);
            if (auto* back = r->findPath("selectionList_mc.back_btn"))
                back->addEventListener(rt::pointer::CLICK, this, &MiniGameLauncher::onRoomListBack);
        }
}

void MiniGameLauncher::onRoomListBack(rt::Event&) {
    if (rt::Clip* r = root())
        if (rt::Element* panel = r->getChildByName("selectionList_mc")) RoomLink::parkRoomList(*panel);
    auto keep = shared_from_this();  // the lobby drops the launcher while this runs
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", kind_.closeMessage}});
}

void MiniGameLauncher::onRoomChosen(rt::Event& e) {
    auto* list = dynamic_cast<rt::ListControl*>(e.currentTarget);
    const rt::Record* item = list ? list->selectedItem() : nullptr;
    auto& link = Globe::self().Global_Link;
    if (item && link) link->joinLinkRoom(rt::to_text(item->get("roomName")));
}

void MiniGameLauncher::download() {
    write_status("Load Started for " + game_);
    rt::Runtime* rt = runtime();
    if (!rt) return;
    rt::HttpRequest req;
    req.url = rt->settings().get("web_host") + kind_.packagePath;
    // A large package on a slow line may take long; one that stops sending is given up on.
    int step_seconds = rt->settings().getInt("launch_step_seconds");
    req.stall_ms = 1000L * (step_seconds > 0 ? step_seconds : 10);
    req.timeout_ms = kMaxDownloadMs;
    std::weak_ptr<MiniGameLauncher> self = weak_from_this();
    downloading_ = true;
    followProgress_ = true;
    shown_.clear();
    lastByteMs_ = rt->scheduler().nowMs();
    silence_ = std::make_unique<rt::Timer>(rt->scheduler(), 1000);
    silence_->addEventListener(rt::TIMER, this, &MiniGameLauncher::onSilenceTick);
    silence_->start();
    transfer_ = rt->http().send(
        req,
        [self](const rt::HttpResponse& r) {
            if (auto l = self.lock()) l->onDownloaded(r);
        },
        [self](std::uint64_t got, std::uint64_t total) {
            if (auto l = self.lock()) l->onProgress(got, total);
        });
}

void MiniGameLauncher::onProgress(std::uint64_t received, std::uint64_t expected) {
    if (!downloading_ || !followProgress_) return;
    if (received != received_)
        if (rt::Runtime* rt = runtime()) lastByteMs_ = rt->scheduler().nowMs();
    received_ = received;
    if (received > kMaxPackageBytes || expected > kMaxPackageBytes) {
        if (rt::Runtime* rt = runtime()) rt->http().cancel(transfer_);
        downloading_ = false;
        fail("its art package is too large");
        return;
    }
    if (expected == 0) {
        // No size given: read to the end (the digest checks what came), showing what has.
        if (received > 0) write_progress(shown_ = std::to_string(received / 1024) + " KB");
        return;
    }
    auto percent = received * 100 / expected;
    if (percent >= 100) {
        write_progress(" ");
        followProgress_ = false;
    } else {
        write_progress(shown_ = std::to_string(percent) + " %");
    }
}

void MiniGameLauncher::onDownloaded(const rt::HttpResponse& r) {
    if (!downloading_) return;
    downloading_ = false;
    if (silence_) silence_->stop();
    write_status("On Loading...");
    if (!r.error.empty()) {
        rt::log::info(std::string(kind_.displayName) + " download: " + r.error);
        fail(received_ > 0 ? "the download broke off or stopped" : "no answer from the asset server");
        return;
    }
    if (!r.ok()) {
        fail("the asset server said HTTP " + std::to_string(r.status));
        return;
    }
    if (r.body.size() > kMaxPackageBytes) {
        fail("its art package is too large");
        return;
    }
    rt::Runtime* rt = runtime();
    if (!rt) return;
    if (auto err = rt->art().loadPackage(r.body, rt->settings().get(kind_.digestSetting))) {
        rt::log::error(*err);
        fail("its art failed the integrity check");
        return;
    }
    rt::Element::Ptr content = rt->art().build(kind_.contentClass);
    if (!content) {
        fail("its art has no table");
        return;
    }
    (this->*kind_.artReady)(content);
}

void MiniGameLauncher::artReadyMangatha(const rt::Element::Ptr& content) {
    show_block(false);
    write_status("mangatha Assets Completed...");
    Globe& g = Globe::self();
    g.manga = content.get();
    content->modal = rt::Modal::Covers;  // the lobby beneath never hears a tap on the table
    if (rt::Clip* r = root())
        if (rt::Element* holder = r->getChildByName("holder_mc")) holder->addChild(content);
    // The game lives as long as its art: the lobby's close handler removes both.
    content->hold("Mangatha", Mangatha::create());
}

void MiniGameLauncher::fail(const std::string& reason) {
    rt::log::info(std::string(kind_.displayName) + " launch failed: " + reason);
    show_block(false);
    write_progress(" ");
    write_status(std::string(kind_.displayName) + " not loaded");
    if (rt::Clip* r = root())
        if (auto* msg = dynamic_cast<rt::TextField*>(r->getChildByName("msg_txt")))
            msg->text = std::string(kind_.displayName) + " did not open: " + reason + ". Try again.";
    auto keep = shared_from_this();
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", kind_.closeMessage}});
}
