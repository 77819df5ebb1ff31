/*
 * Builds trees of display elements from JSON class descriptions and checks what can then be found
 * in them by name. Each test fills its own library through a document, a package checked against a
 * digest, or a generator function, and then asks for a class with build(). Loading returns an
 * empty optional on success and a message on refusal, while build() returns null for a name that
 * nothing supplies.
 */
#include "runtime/art_library.hpp"

#include <gtest/gtest.h>

#include "runtime/clip.hpp"
#include "runtime/sha256.hpp"
#include "runtime/text_field.hpp"

using nlohmann::json;

namespace {

// The dialog stands alone and is also placed inside the screen, on frame 2 only, since "frames":
// [2, 2] gives the first and last frame. The loop class has itself as its child.
const char* kDoc = R"({
  "classes": {
    "dialog": {"children": [
       {"type": "rect", "name": "bg", "w": 100, "h": 50},
       {"type": "button", "name": "ok_btn", "label": "OK", "x": 10, "y": 10},
       {"type": "text", "name": "msg_txt", "text": "hi"}]},
    "screen": {"type": "clip", "frames": 2, "timeline": [
       {"frames": [2, 2], "node": {"type": "instance", "class": "dialog", "name": "alert"}}]},
    "loop": {"children": [{"type": "instance", "class": "loop"}]}
  },
  "sounds": {"card": {"tone": 900, "ms": 50}}
})";

TEST(ArtLibraryTest, BuildsNamedTreesByClassName) {
    rt::ArtLibrary art;
    ASSERT_EQ(art.addDocument(json::parse(kDoc), {}), std::nullopt);
    auto d = art.build("dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "dialog");
    auto* msg = dynamic_cast<rt::TextField*>(d->findPath("msg_txt"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->text, "hi");
    rt::Element* ok = d->findPath("ok_btn");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->mouseChildren);  // a tap on its label is a tap on the button
    EXPECT_EQ(art.build("missing"), nullptr);
    EXPECT_TRUE(art.sound("card"));
}

TEST(ArtLibraryTest, ClipTimelinePlacesInstancesOnTheirFrames) {
    rt::ArtLibrary art;
    art.addDocument(json::parse(kDoc), {});
    auto screen = std::dynamic_pointer_cast<rt::Clip>(art.build("screen"));
    ASSERT_TRUE(screen);
    // A newly built clip stands on frame 1, where the timeline places nothing. After the jump to
    // frame 2 the dotted path leads through the instance name into the dialog's own children.
    EXPECT_EQ(screen->findPath("alert"), nullptr);
    screen->gotoAndStop(2);
    EXPECT_NE(screen->findPath("alert.ok_btn"), nullptr);
}

TEST(ArtLibraryTest, AClassThatContainsItselfIsCutOff) {
    rt::ArtLibrary art;
    art.addDocument(json::parse(kDoc), {});
    EXPECT_TRUE(art.build("loop"));  // bounded depth, no stack overflow
}

TEST(ArtLibraryTest, PackagesJoinOnlyWhenTheirDigestMatches) {
    std::string body = R"({"classes": {"table_art": {"children": [{"type": "rect", "name": "felt"}]}}})";
    rt::Bytes bytes(body.begin(), body.end());
    rt::ArtLibrary art;
    auto refused = art.loadPackage(bytes, std::string(64, '0'));
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("refused"), std::string::npos);
    EXPECT_FALSE(art.has("table_art"));
    EXPECT_TRUE(art.loadPackage(bytes, ""));  // no configured value: never trusted
    // The same library accepts the package after two refusals, so a failed load leaves nothing
    // behind that blocks a later one.
    EXPECT_EQ(art.loadPackage(bytes, rt::sha256_hex(bytes)), std::nullopt);
    EXPECT_TRUE(art.has("table_art"));
}

// The package test computes its expected digest with this same function and could pass even if the
// hash were wrong. These published values tie it to real SHA-256.
TEST(ArtLibraryTest, Sha256MatchesTheStandardVectors) {
    EXPECT_EQ(rt::sha256_hex(std::string("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(rt::sha256_hex(std::string()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(ArtLibraryTest, GeneratorsSupplyProceduralArt) {
    rt::ArtLibrary art;
    art.addGenerator([](const std::string& name) -> rt::Element::Ptr {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. Returning null declines the name, which is why "chip" builds nothing.
        if (name.rfind("card_", 0) != 0) return nullptr;
        return rt::make<rt::Element>(name);
    });
    auto c = art.build("card_1_13");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "card_1_13");
    EXPECT_FALSE(art.build("chip"));
}

}  // namespace
