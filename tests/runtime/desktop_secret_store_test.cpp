// The remembered password in the desktop's secret store, against a real secret service (the
// desktop keyring daemon on a session bus of the test's own); skipped where none is installed.
#include "runtime/desktop_secret_store.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "support/private_secret_service.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

bool any_file_holds(const fs::path& dir, const std::string& text) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().find(text) != std::string::npos) return true;
    }
    return false;
}

/// `ask` answered in a child process, so that this one stays off that bus (a forked child of a
/// process that has been on D-Bus could not reach it).
bool in_a_child(const std::function<bool()>& ask) {
    pid_t pid = fork();
    if (pid == 0) _exit(ask() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DesktopSecretStoreAbsent, NoneWithoutASessionBusOrARunningSecretServiceAndNoneIsStarted) {
    TempDir dir;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto opens = [&] { return rt::desktop_secret_store(dir.path()) != nullptr; };
    EXPECT_FALSE(in_a_child(opens));
    if (auto why = PrivateSecretService::missing(); !why.empty()) GTEST_SKIP() << why;
    for (auto kind : {PrivateSecretService::Service::None, PrivateSecretService::Service::OnDemand}) {
        PrivateSecretService bus(kind);
        ASSERT_TRUE(bus.running());
        EXPECT_FALSE(in_a_child(opens));
        // Nothing was started on the way (that could have waited on an unlock prompt).
        EXPECT_FALSE(in_a_child([&] { return bus.serviceNameOwned(); }));
    }
}

/// One keyring for the suite; each test keeps its secrets under data folders of its own.
class DesktopSecretStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (PrivateSecretService::missing().empty()) service_ = new PrivateSecretService(PrivateSecretService::Service::Running);
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        if (auto why = PrivateSecretService::missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(service_->serviceUp()) << "the keyring daemon did not come up";
    }
    static PrivateSecretService* service_;
};
PrivateSecretService* DesktopSecretStore::service_ = nullptr;

TEST_F(DesktopSecretStore, KeepsReplacesAndForgetsSecretsApartForEachDataFolder) {
    TempDir ann, bob;
    auto a = rt::desktop_secret_store(ann.path());
    ASSERT_NE(a, nullptr);
    auto b = rt::desktop_secret_store(bob.path());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->kind(), "desktop secret store");

    EXPECT_EQ(a->read("password"), std::nullopt);
    EXPECT_TRUE(a->erase("password"));  // nothing to forget is no failure
    ASSERT_TRUE(a->write("password", "hunter2"));
    ASSERT_TRUE(b->write("password", "b0b's"));
    EXPECT_EQ(a->read("password"), std::optional<std::string>("hunter2"));
    EXPECT_EQ(b->read("password"), std::optional<std::string>("b0b's"));
    EXPECT_EQ(a->read("other"), std::nullopt);
    ASSERT_TRUE(a->write("password", "correct horse"));
    EXPECT_EQ(a->read("password"), std::optional<std::string>("correct horse"));
    // A store opened again (the next run of the game) finds what the last one kept.
    EXPECT_EQ(rt::desktop_secret_store(ann.path())->read("password"), std::optional<std::string>("correct horse"));
    ASSERT_TRUE(a->erase("password"));
    EXPECT_EQ(a->read("password"), std::nullopt);
    EXPECT_EQ(b->read("password"), std::optional<std::string>("b0b's"));
}

TEST_F(DesktopSecretStore, WithItTheRememberedPasswordIsInNoFileOfTheDataFolder) {
    TempDir dir;
    auto desktop = rt::desktop_secret_store(dir.path());
    ASSERT_NE(desktop, nullptr);
    rt::Storage storage(dir.path());
    storage.useSecretStore(std::move(desktop));
    ASSERT_TRUE(storage.writeSecret("password", "hunter2"));
    auto so = storage.local("Orvanta", "/");
    ASSERT_TRUE(so);
    so->data.set("userName", "ann");
    so->flush();
    EXPECT_EQ(storage.readSecret("password"), std::optional<std::string>("hunter2"));
    EXPECT_FALSE(fs::exists(dir.path() / "protected" / "secrets.json"));
    EXPECT_FALSE(any_file_holds(dir.path(), "hunter2"));
}

}  // namespace
