// A call made again until it is answered: what the app sees of it as waiting, while the host
// is away, when it comes back, and when the app itself goes before an answer came.

#include "common/call_retrying.hpp"

#include <gtest/gtest.h>

#include "common/MD5.hpp"
#include "support/app_fixture.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

class CallRetryingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server = start_web_host(dir.path());
        port = server->port();
        server.reset();  // away from the start: every call is refused
        runtime->settings().set("web_host", "http://127.0.0.1:" + std::to_string(port));
        start();
        runtime->advanceFrames(1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.reset();
    }
    void callRegister() {
        RetryHandlers h;
        h.answered = [this](const rt::Record&) { ++answers; };
        h.retrying = [this] { ++retries; };
        call_retrying(svc::kRegister,
                      rt::Record{{"userName", "ann"}, {"pass", MD5::encrypt(std::string("pw"))}, {"type", "email"}},
                      std::move(h));
    }

    std::unique_ptr<web::WebServer> server;
    int port = 0;
    int answers = 0;
    int retries = 0;
};

TEST_F(CallRetryingTest, ACallIsWaitingThroughItsRetriesAndNoLongerOnceTheComingBackHostAnswers) {
    EXPECT_FALSE(call_retrying_pending(svc::kRegister));
    callRegister();
    runtime->advance(5000);
    EXPECT_GE(retries, 2);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(call_retrying_pending(svc::kRegister));

    server = start_web_host(dir.path(), port);
    runtime->advance(10000);  // past the longest pause
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(call_retrying_pending(svc::kRegister));
}

// Tests start one app after another in a process: a call the last app left waiting must not
// hold up the next one (a solitaire Deal waits while a result is still being sent).
TEST_F(CallRetryingTest, ACallLeftWaitingByAnAppThatWentIsNotWaitingInTheNextApp) {
    callRegister();
    runtime->advance(2000);
    ASSERT_TRUE(call_retrying_pending(svc::kRegister));

    AppFixture::TearDown();
    AppFixture::SetUp();
    runtime->settings().set("web_host", "http://127.0.0.1:" + std::to_string(port));
    start();
    runtime->advanceFrames(1);
    EXPECT_FALSE(call_retrying_pending(svc::kRegister));
    runtime->advance(20000);  // nothing of the old call comes back to this app
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(call_retrying_pending(svc::kRegister));
}

}  // namespace
