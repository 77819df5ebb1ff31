// A social sign-in again, as the app makes it on its own from the remembered record: what
// the request leaves out stays as stored.

#include "social_token/social_token.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using svc::kRegister;

class SocialSignInTest : public WebFixture {
protected:
    // Sets the same id, name and a freshly signed token on every call, overwriting those names in
    // the caller's record. Avatar, email and gender go out only when the caller put them in, so a
    // case controls exactly what its request leaves out.
    Record signIn(Record fields) {
        fields.set("type", "fb");
        fields.set("fb_id", "100200300");
        fields.set("userName", "Ann Lee");
        fields.set("access_token", social_token::sign(socialKey, "100200300", now() + 600));
        AmfAnswer a = client()->call(kRegister, fields);
        EXPECT_EQ(a.message(), "Successfully Logged In");
        return fields;
    }
    // Gives the player's one row as text with the columns joined by "|", in the order avatar,
    // email, gender.
    std::string stored() { return sql("SELECT avatar, email, gender FROM players WHERE fb_id = '100200300'").at(0); }
};

TEST_P(SocialSignInTest, FieldsARequestDoesNotCarryKeepTheirStoredValues) {
    // The first sign-in stores all three fields, giving the later cases something to keep.
    signIn(Record{{"avatar", "http://graph.social.test/100200300/picture?type=large"},
                  {"email", "ann@example.com"},
                  {"gender", "female"}});
    struct Case {
        const char* what;
        Record fields;
        std::string after;
    } cases[] = {
        {"the automatic sign-in: no gender",
         Record{{"avatar", "http://graph.social.test/100200300/picture?type=large"}, {"email", "ann@example.com"}},
         "http://graph.social.test/100200300/picture?type=large|ann@example.com|female"},
        {"nothing but the id", Record{},
         "http://graph.social.test/100200300/picture?type=large|ann@example.com|female"},
        {"a carried field still changes", Record{{"email", "lee@example.com"}, {"gender", "male"}},
         "http://graph.social.test/100200300/picture?type=large|lee@example.com|male"},
    };
    // The cases share one player row, so their order matters: the last one changes the email and
    // gender that the two before it expect unchanged.
    for (const auto& c : cases) {
        signIn(c.fields);
        EXPECT_EQ(stored(), c.after) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, SocialSignInTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
