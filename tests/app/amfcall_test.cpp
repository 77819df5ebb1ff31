#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/MD5.hpp"
#include "common/call_once.hpp"
#include "common/status_line.hpp"
#include "runtime/log.hpp"
#include "support/app_fixture.hpp"
#include "support/web_fixture.hpp"

namespace {

// Answer handlers as the app writes them: they read Globe.self.amf_obj.
struct Listener {
    std::string name;
    std::vector<std::string>* heard;
    std::function<void()> then;
    void on(rt::Event&) {
        heard->push_back(name + ":" + rt::to_text(Globe::self().amf_obj.get("message")));
        if (then) {
            auto t = then;
            then = nullptr;
            t();
        }
    }
};

class GatewayTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server = start_web_host(dir.path());
        runtime->settings().set("web_host", server->baseUrl());
        runtime->settings().set("http_timeout_ms", "3000");
        start();
        runtime->advanceFrames(1);  // sign-in frame: the gateway knows the stage
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.reset();
    }
    Amfcall& gateway() { return Globe::self().amf_instance; }
    void registerAnn() {
        gateway().functioncall(
            "palvena/palvena_registration/user_registration",
            rt::Record{{"userName", "ann"}, {"pass", MD5::encrypt(std::string("pw"))}, {"type", "email"}});
    }
    void settle() { runtime->advanceFrames(1); }
    bool overlayShown() { return find("block_mc")->visible; }

    std::unique_ptr<web::WebServer> server;
    std::vector<std::string> heard;
};

TEST_F(GatewayTest, EveryAttachedHandlerHearsTheAnswerInAttachOrder) {
    Listener a{"a", &heard, {}}, b{"b", &heard, {}};
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &b, &Listener::on);
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &a, &Listener::on);
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &b, &Listener::on);  // twice: once per answer
    registerAnn();
    EXPECT_TRUE(overlayShown());
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(heard, (std::vector<std::string>{"b:Successfully inserted", "a:Successfully inserted"}));
    EXPECT_EQ(Globe::self().amf_obj.get("total_coins"), rt::Value(5000));
}

TEST_F(GatewayTest, SelfDetachingHandlerHearsOnlyTheFirstAnswer) {
    Listener a{"a", &heard, {}};
    a.then = [&] { gateway().removeEventListener(Amfcall::AMF_RESPONSE, &a, &Listener::on); };
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &a, &Listener::on);
    registerAnn();
    settle();
    registerAnn();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:Successfully inserted"}));
}

TEST_F(GatewayTest, NumericMessageMatchesItsText) {
    registerAnn();
    settle();
    gateway().functioncall("palvena/palvena_levelup/levelUp", rt::Record{{"userName", "ann"}, {"xp", 0}});
    settle();
    const rt::Value& m = Globe::self().amf_obj.get("message");
    EXPECT_TRUE(m.is_number());
    EXPECT_TRUE(rt::message_is(m, "1"));
}

TEST_F(GatewayTest, ACallMadeDuringDeliveryIsAnsweredInALaterDelivery) {
    Listener a{"a", &heard, {}};
    a.then = [&] {
        gateway().functioncall("palvena/palvena_levelup/levelUp", rt::Record{{"userName", "ann"}, {"xp", 0}});
        heard.push_back("sent");
    };
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &a, &Listener::on);
    registerAnn();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:Successfully inserted", "sent", "a:1"}));
}

TEST_F(GatewayTest, FaultAnswerHidesTheOverlayRaisesNothingAndKeepsTheHandler) {
    Listener a{"a", &heard, {}};
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &a, &Listener::on);
    registerAnn();
    settle();
    gateway().functioncall("palvena/palvena_nothing/here", rt::Record{});
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(Globe::self().amf_obj.get("message"), rt::Value("Successfully inserted"));  // the previous answer
    EXPECT_EQ(gateway().listenerCount(Amfcall::AMF_RESPONSE), 1u);
}

TEST_F(GatewayTest, ServerDownHidesTheOverlayRaisesNothingAndTheNextAnswerStillArrives) {
    Listener a{"a", &heard, {}};
    gateway().addEventListener(Amfcall::AMF_RESPONSE, &a, &Listener::on);
    server->stop();
    registerAnn();
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(gateway().listenerCount(Amfcall::AMF_RESPONSE), 1u);
    // The screen stays usable: a key still works and the handler hears a later answer.
    const std::string& host = runtime->settings().get("web_host");
    server = start_web_host(dir.path(), std::stoi(host.substr(host.rfind(':') + 1)));
    registerAnn();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:Successfully inserted"}));
}

TEST_F(GatewayTest, EachCallsHandlerHearsItsOwnAnswerOrFailureOnly) {
    registerAnn();
    settle();
    // A call that fails (an unknown service) and a level report, sent together: the failure
    // reaches the failed call's handler alone, and the report's handler hears its own answer.
    call_once(
        "palvena/palvena_nothing/here", rt::Record{}, [&](const rt::Record& a) { heard.push_back("bad answered"); },
        [&] { heard.push_back("bad failed"); });
    call_once(
        "palvena/palvena_levelup/levelUp", rt::Record{{"userName", "ann"}, {"xp", 0}},
        [&](const rt::Record& a) { heard.push_back("level:" + rt::to_text(a.get("message"))); },
        [&] { heard.push_back("level failed"); });
    EXPECT_TRUE(gateway().pending("palvena/palvena_levelup/levelUp"));
    settle();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"bad failed", "level:1"}));
    EXPECT_FALSE(gateway().pending("palvena/palvena_levelup/levelUp"));
    // Both handlers ended with their calls: a later answer reaches neither.
    heard.clear();
    registerAnn();
    settle();
    EXPECT_TRUE(heard.empty());
}

TEST_F(GatewayTest, ACallWithoutAnAnswerTellsThePlayerAndTheSpinnerTurnsOnlyWhileOneWaits) {
    rt::Element* spinner = find("block_mc.spinner_mc");
    ASSERT_NE(spinner, nullptr);
    registerAnn();
    EXPECT_TRUE(runtime->tweens().isTweening(spinner));
    settle();
    EXPECT_FALSE(runtime->tweens().isTweening(spinner));
    EXPECT_NE(status_text(), Amfcall::kServerDownNotice);
    server->stop();
    registerAnn();
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(status_text(), Amfcall::kServerDownNotice);
}

TEST_F(GatewayTest, PasswordsNeverReachTheDebugLog) {
    std::string logfile = (dir.path() / "debug.log").string();
    rt::log::setLevel(rt::log::Level::Debug);
    rt::log::setFile(logfile);
    gateway().functioncall("palvena/palvena_login/login",
                           rt::Record{{"userName", "ann"},
                                      {"original_password", "typed-secret"},
                                      {"pass", MD5::encrypt(std::string("typed-secret"))},
                                      {"type", "email"}});
    settle();
    rt::log::setFile("/dev/null");
    rt::log::setLevel(rt::log::Level::Info);
    std::ifstream in(logfile);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("palvena/palvena_login/login"), std::string::npos);
    EXPECT_EQ(all.find("typed-secret"), std::string::npos);
    EXPECT_EQ(all.find(MD5::encrypt(std::string("typed-secret"))), std::string::npos);
}

}  // namespace
