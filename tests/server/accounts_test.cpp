#include <gtest/gtest.h>
#include <sched.h>
#include <sodium.h>

#include <future>

#include "client_address.hpp"
#include "db.hpp"
#include "player_name.hpp"
#include "house_rules.hpp"
#include "security.hpp"
#include "services.hpp"
#include "sign_in_throttle.hpp"
#include "social_token/social_token.hpp"
#include "support/pass_through_db.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;

const std::string kPass = "5f4dcc3b5aa765d61d8327deb882cf99";

class AccountsTest : public WebFixture {
protected:
    AmfAnswer signIn(AmfClient& c, const std::string& name, const std::string& pass = kPass) {
        return c.call(kLogin, Record{{"userName", name}, {"pass", pass}, {"type", "email"}});
    }
    void failTimes(AmfClient& c, const std::string& name, int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(signIn(c, name, "wrong").message(), "Incorrect user name or password");
    }
};

TEST_P(AccountsTest, RegistrationTakesOnlyCleanNamesAndTheirCaseVariantsAreOnePlayer) {
    auto c = client();
    struct Case {
        const char* what;
        std::string name;
    };
    const Case refused[] = {
        {"NUL inside", std::string("ann2\0evil", 9)},
        {"zero-width space", "ann\u200B"},
        {"bidi override", "\u202Eann"},
        {"newline", "ann\nx"},
        {"only spaces", "   "},
        {"33 characters", std::string(33, 'a')},
        {"invalid UTF-8", "ann\xC3\x28"},
    };
    for (const auto& k : refused) EXPECT_EQ(registerPlayer(*c, k.name).message(), "Invalid User Name") << k.what;
    AmfAnswer made = registerPlayer(*c, "  Ann  ");
    EXPECT_EQ(made.message(), "Successfully inserted");
    EXPECT_EQ(made["userName"], rt::Value("Ann"));
    EXPECT_EQ(sql("SELECT name FROM players"), std::vector<std::string>{"Ann"});
    for (const char* variant : {"ann", "ANN", " aNn", "\uff21nn"})
        EXPECT_EQ(registerPlayer(*client(), variant).message(), "UserName already Exists") << variant;
    AmfAnswer in = signIn(*client(), "ANN");
    EXPECT_EQ(in.message(), "User name and password correct");
    EXPECT_EQ(in["userName"], rt::Value("Ann"));  // the calls that follow name the player so
}

TEST_P(AccountsTest, SocialNamesAreMadeFitAndUnique) {
    auto social = [&](const std::string& name, const std::string& id) {
        return client()->call(kRegister, Record{{"userName", name},
                                                {"type", "fb"},
                                                {"fb_id", id},
                                                {"access_token", social_token::sign(socialKey, id, now() + 600)}});
    };
    EXPECT_EQ(social(std::string(2000, 'x') + "\u202E", "100200300")["userName"], rt::Value(std::string(32, 'x')));
    EXPECT_EQ(social("Ann Lee", "1").message(), "Successfully Logged In");
    EXPECT_EQ(social("ANN LEE", "12345678")["userName"], rt::Value("ANN LEE 5678"));
    EXPECT_EQ(social("ann lee", "99995678")["userName"], rt::Value("ann lee 99995678"));
    EXPECT_EQ(social("\u200B", "7")["userName"], rt::Value("Player"));
    rt::Value long_taken = social(std::string(40, 'y'), "2")["userName"];
    EXPECT_EQ(social(std::string(40, 'Y'), "123456789")["userName"], rt::Value(std::string(27, 'Y') + " 6789"));
    EXPECT_EQ(long_taken, rt::Value(std::string(32, 'y')));
    for (const auto& name : sql("SELECT name FROM players")) EXPECT_TRUE(web::clean_name(name)) << name;
}

TEST_P(AccountsTest, GuessingAnAccountMakesItWaitLongerAndLongerButTheRightPasswordStillWorks) {
    registerPlayer(*client(), "ann");
    auto c = client();
    failTimes(*c, "ann", web::throttle::kAccountFromAddress.freeFailures);
    AmfAnswer held = signIn(*c, "ann");  // the right password, too early
    EXPECT_EQ(held.message(), "Too Many Attempts");
    EXPECT_EQ(held["retry_after"], rt::Value(1));
    clockOffset += 1;
    failTimes(*c, "ann", 1);
    EXPECT_EQ(signIn(*c, "ann")["retry_after"], rt::Value(2));
    clockOffset += 2;
    failTimes(*c, "ann", 1);
    EXPECT_EQ(signIn(*c, "ann")["retry_after"], rt::Value(4));
    EXPECT_EQ(signIn(*c, "ANN")["retry_after"], rt::Value(4));  // the same account by another spelling
    clockOffset += 4;
    EXPECT_EQ(signIn(*c, "ann").message(), "User name and password correct");
    failTimes(*c, "ann", 1);  // a right password wipes the slate
    EXPECT_EQ(signIn(*c, "ann").message(), "User name and password correct");
}

TEST_P(AccountsTest, FailuresAreForgottenAfterADay) {
    registerPlayer(*client(), "ann");
    auto c = client();
    failTimes(*c, "ann", web::throttle::kAccountFromAddress.freeFailures - 1);
    clockOffset += web::throttle::kForgetAfterSeconds + 1;
    failTimes(*c, "ann", web::throttle::kAccountFromAddress.freeFailures - 1);
    EXPECT_EQ(signIn(*c, "ann").message(), "User name and password correct");
}

TEST_P(AccountsTest, TheFailuresKeptAreOnlyThoseThatStillCount) {
    registerPlayer(*client(), "ann");
    auto rows = [&] { return sql("SELECT COUNT(*) FROM sign_in_failures").front(); };
    // A right password at the first try leaves nothing behind.
    EXPECT_EQ(signIn(*client(), "ann").message(), "User name and password correct");
    EXPECT_EQ(rows(), "0");
    // Guesses at many names from many addresses are kept while they count (two subjects each) ...
    for (int i = 0; i < 30; ++i)
        signIn(*clientFrom("203.0.113." + std::to_string(i % 10 + 1)), "x" + std::to_string(i), "wrong");
    EXPECT_EQ(rows(), "60");
    // ... and swept away once past their window, though no one signs in with those names again;
    // a guess still within its window stays.
    server.reset();
    config.sessionPurgeInterval = std::chrono::milliseconds(20);
    clockOffset += web::throttle::kForgetAfterSeconds + 1;
    server = start_web_host(config);
    signIn(*clientFrom("203.0.113.1"), "y", "wrong");
    bool swept = false;
    for (int i = 0; i < 200 && !swept; ++i) {
        swept = rows() == "2";
        if (!swept) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(swept) << rows() << " subjects stored";
}

TEST_P(AccountsTest, ASweepDeletesAboutAThousandFailuresAStatementUpToItsBound) {
    server.reset();
    auto db = web::open_storage(config);
    const std::int64_t old = now() - web::throttle::kForgetAfterSeconds - 100;
    db->transaction([&] {
        for (int i = 0; i < 2500; ++i)  // old ones, many failing in the same second
            db->exec("INSERT INTO sign_in_failures (subject, failures, last_at, blocked_until) VALUES (?, 1, ?, 0)",
                     {"account:o" + std::to_string(i), old + i / 100});
        db->exec("INSERT INTO sign_in_failures (subject, failures, last_at, blocked_until) VALUES ('account:live', 1, ?, 0)",
                 {now()});
    });
    auto rows = [&] { return db->query("SELECT COUNT(*) FROM sign_in_failures").front().integer(0); };
    web::throttle::forget_old(*db, now(), 2);
    EXPECT_EQ(rows(), 2500 - 2000 + 1);  // two thousand (the last one's second ends on a hundred)
    web::throttle::forget_old(*db, now());
    EXPECT_EQ(rows(), 1);
}

TEST_P(AccountsTest, GuessesSlowTheirGuessersOnlyNotTheOwnerElsewhereNorOtherAccounts) {
    registerPlayer(*client(), "ann");
    registerPlayer(*client(), "bob");
    auto guesser = clientFrom("203.0.113.7");
    int evaluated = 0;
    for (int i = 0; i < 40; ++i) evaluated += signIn(*guesser, "ann", "wrong").message() == "Incorrect user name or password";
    EXPECT_EQ(evaluated, web::throttle::kAccountFromAddress.freeFailures);
    EXPECT_EQ(signIn(*guesser, "ann").message(), "Too Many Attempts");  // even with the right password
    // The owner, from an address that has not been guessing, at once.
    EXPECT_EQ(signIn(*clientFrom("198.51.100.20"), "ann").message(), "User name and password correct");
    // Another account from the guessing address: not slowed, and held only by its own bound.
    EXPECT_EQ(signIn(*guesser, "bob").message(), "User name and password correct");
    failTimes(*guesser, "bob", web::throttle::kAccountFromAddress.freeFailures);
    EXPECT_EQ(signIn(*guesser, "bob").message(), "Too Many Attempts");
}

TEST_P(AccountsTest, SimultaneousGuessesMeetTheBoundOfGuessesOneAfterAnother) {
    server.reset();
    config.hashesPerAddress = 64;  // only the throttle stands in the way here
    server = start_web_host(config);
    registerPlayer(*client(), "ann");
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 64; ++i)
        answers.push_back(std::async(std::launch::async, [&] {
            return signIn(*clientFrom("203.0.113.7"), "ann", "wrong").message();
        }));
    int evaluated = 0, held = 0;
    for (auto& a : answers) {
        std::string m = a.get();
        evaluated += m == "Incorrect user name or password";
        held += m == "Too Many Attempts";
    }
    EXPECT_LE(evaluated, web::throttle::kAccountFromAddress.freeFailures);
    EXPECT_GE(held, 64 - web::throttle::kAccountFromAddress.freeFailures);
}

// An attempt turned away as busy checked no password: however many there were, the owner is
// not held back once the host has room again.
TEST_P(AccountsTest, SignInsAnsweredBusyAreNoGuesses) {
    registerPlayer(*client(), "ann");
    server.reset();
    config.hashesPerAddress = 0;  // every hash turned away
    server = start_web_host(config);
    auto c = client();
    for (int i = 0; i < 3 * web::throttle::kAccountFromAddress.freeFailures; ++i)
        ASSERT_TRUE(signIn(*c, "ann", i % 2 ? "wrong" : kPass).fault) << i;
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sign_in_failures").front(), "0");  // nor was anything written
    server.reset();
    config.hashesPerAddress = 4;
    server = start_web_host(config);
    EXPECT_EQ(signIn(*client(), "ann").message(), "User name and password correct");
}

TEST_P(AccountsTest, AFloodOfRegistrationsFromOneAddressLeavesOtherSignInsAnswered) {
    registerPlayer(*client(), "ann");
    for (int i = 0; i < 8; ++i) registerPlayer(*client(), "p" + std::to_string(i));
    std::atomic<bool> flooding{true};
    std::atomic<int> taken{0}, busy{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 20; ++t)
        flood.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // A taken name, and every fifth a fresh one, which must hash: one address.
                std::string name = i % 5 == 4 ? "new" + std::to_string(t) + "_" + std::to_string(i) : "ann";
                std::string m = registerPlayer(*clientFrom("203.0.113.9"), name).message();
                taken += m == "UserName already Exists";
                busy += m.empty();
            }
        });
    std::vector<std::future<int>> honest;
    for (int i = 0; i < 8; ++i)
        honest.push_back(std::async(std::launch::async, [&, i] {
            int ok = 0;
            for (int k = 0; k < 9; ++k)
                ok += signIn(*clientFrom("198.51.100." + std::to_string(i + 1)), "p" + std::to_string(i)).message() ==
                      "User name and password correct";
            return ok;
        }));
    int answered = 0;
    for (auto& h : honest) answered += h.get();
    for (auto& f : flood) f.join();
    EXPECT_EQ(answered, 72);
    EXPECT_EQ(taken, 160);  // every taken name is answered, never turned away as busy
}

TEST_P(AccountsTest, HostsSharingADatabaseShareTheBackOff) {
    if (backend() != "postgres") GTEST_SKIP() << "one SQLite file belongs to one server";
    registerPlayer(*client(), "ann");
    auto other = start_web_host(config);
    failTimes(*client(), "ann", web::throttle::kAccountFromAddress.freeFailures);
    EXPECT_EQ(AmfClient(other->baseUrl() + web::kGatewayPath)
                  .call(kLogin, Record{{"userName", "ann"}, {"pass", kPass}})
                  .message(),
              "Too Many Attempts");
}

TEST_P(AccountsTest, APlayerHoldsABoundedNumberOfSessionsTheOldestEndFirst) {
    registerPlayer(*client(), "ann");
    std::vector<std::unique_ptr<AmfClient>> devices;
    for (int i = 0; i < web::house::kMaxSessionsPerPlayer + 2; ++i) {
        devices.push_back(client());
        signIn(*devices.back(), "ann");  // all within one second of the host's clock
    }
    auto works = [](AmfClient& c) { return !c.call(kLevelUp, Record{{"userName", "ann"}, {"xp", 0}}).fault; };
    EXPECT_FALSE(works(*devices[0]));
    EXPECT_FALSE(works(*devices[1]));
    for (std::size_t i = 2; i < devices.size(); ++i) EXPECT_TRUE(works(*devices[i])) << i;
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sessions")[0], std::to_string(web::house::kMaxSessionsPerPlayer));
}

TEST_P(AccountsTest, SigningOutEndsThatSessionOnly) {
    auto phone = client(), laptop = client();
    registerPlayer(*phone, "ann");
    signIn(*laptop, "ann");
    auto works = [](AmfClient& c) { return !c.call(kLevelUp, Record{{"userName", "ann"}, {"xp", 0}}).fault; };
    EXPECT_EQ(phone->call(kLogout, Record{{"userName", "ann"}}).message(), "Signed out");
    EXPECT_FALSE(works(*phone));
    EXPECT_TRUE(works(*laptop));
    EXPECT_TRUE(phone->call(kLogout, Record{{"userName", "ann"}}).fault);  // nothing left to end
}

TEST_P(AccountsTest, AHashOfOtherParametersStillVerifiesAndIsRenewedAtSignIn) {
    registerPlayer(*client(), "ann");
    // Made with the interactive parameters; this server makes the minimal ones.
    std::string old = web::hash_password(kPass, web::HashCost::Interactive);
    auto db = web::open_storage(config);
    db->exec("UPDATE players SET pass_hash = ? WHERE name = 'ann'", {old});
    EXPECT_TRUE(web::needs_rehash(old, web::HashCost::Minimal));
    EXPECT_EQ(signIn(*client(), "ann").message(), "User name and password correct");
    std::string renewed = sql("SELECT pass_hash FROM players WHERE name = 'ann'")[0];
    EXPECT_NE(renewed, old);
    EXPECT_FALSE(web::needs_rehash(renewed, web::HashCost::Minimal));
    EXPECT_TRUE(web::verify_password(renewed, kPass));
    EXPECT_EQ(signIn(*client(), "ann").message(), "User name and password correct");
}

TEST(PasswordHash, NewHashesAreArgon2idOfAtLeast19MiBAndTwoPasses) {
    std::string h = web::hash_password("x", web::HashCost::Interactive);
    EXPECT_EQ(h.rfind("$argon2id$v=19$m=19456,t=2,", 0), 0u) << h;
}

TEST(PasswordHash, StoredHashesOfEitherLibraryVerifyWithTheOtherAndWithReusedMemory) {
    ASSERT_GE(sodium_init(), 0);
    auto sodium_hash = [](const std::string& pass, int alg, unsigned long long ops, std::size_t mem) {
        char out[crypto_pwhash_STRBYTES];
        EXPECT_EQ(crypto_pwhash_str_alg(out, pass.data(), pass.size(), ops, mem, alg), 0);
        return std::string(out);
    };
    const std::string before[] = {
        sodium_hash(kPass, crypto_pwhash_ALG_ARGON2ID13, 2, std::size_t{19} << 20),
        sodium_hash(kPass, crypto_pwhash_ALG_ARGON2ID13, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
        sodium_hash(kPass, crypto_pwhash_ALG_ARGON2I13, 3, std::size_t{8} << 20),
    };
    // One thread, its memory kept from hash to hash, sizes going up and down.
    web::ReusedHashMemory kept;
    for (const auto& stored : before) {
        EXPECT_TRUE(web::verify_password(stored, kPass)) << stored;
        EXPECT_FALSE(web::verify_password(stored, kPass + "x")) << stored;
    }
    for (web::HashCost cost : {web::HashCost::Interactive, web::HashCost::Minimal}) {
        std::string ours = web::hash_password(kPass, cost);
        EXPECT_EQ(crypto_pwhash_str_verify(ours.c_str(), kPass.data(), kPass.size()), 0) << ours;
        EXPECT_TRUE(web::verify_password(ours, kPass));
        EXPECT_FALSE(web::needs_rehash(ours, cost));
    }
    EXPECT_FALSE(web::needs_rehash(before[0], web::HashCost::Interactive));
    EXPECT_TRUE(web::needs_rehash(before[2], web::HashCost::Interactive));
    for (const char* broken : {"", "$argon2id$v=19$m=8,t=1,p=1$", "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$!!", "$scrypt$x"})
        EXPECT_FALSE(web::verify_password(broken, kPass)) << broken;
}

/// Options for services run straight on a wrapped database, without the server around them.
web::ServiceOptions directOptions(const std::function<std::int64_t()>& now) {
    web::ServiceOptions options;
    options.hashCost = web::HashCost::Minimal;
    options.now = now;
    return options;
}

/// Runs each transaction's work, then fails it as a commit that lost a conflict would.
class CommitFailsDb : public PassThroughDb {
public:
    using PassThroughDb::PassThroughDb;
    void transaction(const std::function<void()>& work) override {
        if (!failing) return PassThroughDb::transaction(work);
        PassThroughDb::transaction([&] {
            work();
            throw web::DbError("could not serialize access due to read/write dependencies");
        });
    }
    bool failing = false;
};

TEST_P(AccountsTest, ARegistrationThatFailsToCommitAnswersNoSession) {
    server.reset();
    auto storage = web::open_storage(config);
    CommitFailsDb db(*storage);
    web::GameServices services(db, directOptions([this] { return now(); }));
    db.failing = true;
    web::Caller caller;
    EXPECT_THROW(services.call("palvena/palvena_registration", "user_registration",
                               Record{{"userName", "ann"}, {"pass", kPass}, {"type", "email"}}, caller),
                 web::DbError);
    EXPECT_EQ(caller.openedToken, "");
    EXPECT_FALSE(caller.playerId);
    EXPECT_TRUE(sql("SELECT id FROM players WHERE name = 'ann'").empty());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sessions"), std::vector<std::string>{"0"});
}

/// Runs each transaction twice, as a database does after a conflict: the first try is undone,
/// and `between` runs before the second (another server's commit).
class RetriesOnceDb : public PassThroughDb {
public:
    using PassThroughDb::PassThroughDb;
    void transaction(const std::function<void()>& work) override {
        if (!between) return PassThroughDb::transaction(work);
        try {
            PassThroughDb::transaction([&] {
                work();
                throw web::DbError("could not serialize access due to concurrent update");
            });
        } catch (const web::DbError&) {
        }
        std::exchange(between, nullptr)();
        PassThroughDb::transaction(work);
    }
    std::function<void()> between;
};

TEST_P(AccountsTest, ARegistrationRunAgainAnswersWhatItsLastTryFound) {
    server.reset();
    auto storage = web::open_storage(config);
    RetriesOnceDb db(*storage);
    web::GameServices services(db, directOptions([this] { return now(); }));
    // Between the tries another server registers the name.
    db.between = [&] {
        web::Caller other;
        services.call("palvena/palvena_registration", "user_registration",
                      Record{{"userName", "ann"}, {"pass", kPass}, {"type", "email"}}, other);
    };
    web::Caller caller;
    Record answer = services.call("palvena/palvena_registration", "user_registration",
                                  Record{{"userName", "ann"}, {"pass", kPass}, {"type", "email"}}, caller);
    EXPECT_EQ(answer.get("message").as_string(), "UserName already Exists");
    EXPECT_EQ(caller.openedToken, "");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sessions"), std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Storage, AccountsTest, ::testing::Values("sqlite", "postgres"));

TEST(HashPool, RunsNoMoreAtOnceThanItsThreadsAndRefusesWhenItsQueueIsFull) {
    web::HashPool pool(1, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    std::thread running([&] { pool.run([&] { ++started, released.wait(); }); });
    while (started == 0) std::this_thread::yield();
    std::thread queued([&] { pool.run([&] { ++started; }); });
    while (pool.waiting() == 0) std::this_thread::yield();
    EXPECT_THROW(pool.run([] {}), web::HashPoolFull);
    EXPECT_EQ(started, 1);
    release.set_value();
    running.join();
    queued.join();
    EXPECT_EQ(started, 2);
    EXPECT_THROW(pool.run([] { throw std::runtime_error("out of memory"); }), std::runtime_error);
}

TEST(ClientAddress, OnlyANamedProxyIsBelievedAboutTheClient) {
    const std::vector<std::string> proxies{"10.0.0.2", "10.0.0.3"};
    const struct {
        const char *peer, *header, *client;
    } cases[] = {
        {"192.0.2.1", "198.51.100.7", "192.0.2.1"},                  // not a proxy: its header is a claim
        {"10.0.0.2", "198.51.100.7", "198.51.100.7"},                // the proxy names the client
        {"10.0.0.2", "1.2.3.4, 198.51.100.7", "198.51.100.7"},       // what the client wrote itself is left
        {"10.0.0.2", "198.51.100.7, 10.0.0.3", "198.51.100.7"},      // a chain of named proxies
        {"10.0.0.2", "", "10.0.0.2"},                                // nothing forwarded
        {"10.0.0.2", "1.2.3.4, not-an-address", "10.0.0.2"},         // garbage ends the proxy's word
        {"10.0.0.2", " 2001:db8::1 ", "2001:db8::1"},
    };
    for (const auto& c : cases) EXPECT_EQ(web::client_address(c.peer, c.header, proxies), c.client) << c.header;
}

TEST(HashPool, StartsOneThreadForEachCpuTheProcessMayUse) {
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::size_t onOne = web::HashPool(0, 1).threads();
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(onOne, 1u);
    EXPECT_EQ(web::HashPool(0, 1).threads(), static_cast<std::size_t>(CPU_COUNT(&all)));
}

TEST(SignInThrottle, WaitsDoubleAfterTheFreeFailuresUpToTheMost) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {1, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 4}, {14, 512}, {15, 900}, {1000, 900},
    };
    for (auto [failures, wait] : cases)
        EXPECT_EQ(web::throttle::wait_after(failures, web::throttle::kAccountFromAddress), wait) << failures;
}

}  // namespace
