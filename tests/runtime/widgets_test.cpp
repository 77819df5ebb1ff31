#include <gtest/gtest.h>

#include <fstream>

#include "runtime/bitmap.hpp"
#include "runtime/list_control.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "support/web_fixture.hpp"

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    WidgetsTest() : runtime(config()) {
        root = rt::make<rt::Element>("root");
        runtime.stage().addChild(root);
    }
    rt::RuntimeConfig config() {
        rt::RuntimeConfig c;
        c.dataDir = dir.path() / "rt";
        return c;
    }
    struct Events {
        std::vector<std::string> seen;
        void on(rt::Event& e) { seen.push_back(e.type); }
    };
    TempDir dir;
    rt::Runtime runtime;
    std::shared_ptr<rt::Element> root;
};

TEST_F(WidgetsTest, ListSelectsTheTappedRowAndAnnouncesIt) {
    auto list = rt::make<rt::ListControl>("roomList", 200, 120, 40);
    list->x = 100;
    list->y = 50;
    list->setItems({rt::Record{{"label", "Table 1"}}, rt::Record{{"label", "Table 2"}}});
    root->addChild(list);
    Events ev;
    list->addEventListener(rt::LIST_CHANGE, &ev, &Events::on);
    runtime.input().tap({150, 50 + 45});
    ASSERT_NE(list->selectedItem(), nullptr);
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(list->selectedItem()->get("label"), rt::Value("Table 2"));
    EXPECT_EQ(ev.seen, (std::vector<std::string>{rt::LIST_CHANGE}));
    runtime.input().tap({150, 50 + 100});  // below the last row: nothing
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(ev.seen.size(), 1u);
}

TEST_F(WidgetsTest, InputFieldsTakeTypedTextUpToTheirLimit) {
    auto field = rt::make<rt::TextField>("name_txt", 120, 30);
    field->editable = true;
    field->maxChars = 5;
    root->addChild(field);
    runtime.input().tap({10, 10});
    ASSERT_EQ(runtime.input().focus(), field.get());
    runtime.input().typeText("Grüße!");
    EXPECT_EQ(field->text, "Grüße");
    runtime.input().backspace();
    EXPECT_EQ(field->text, "Grüß");
    field->password = true;
    EXPECT_EQ(field->shownText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    auto label = rt::make<rt::TextField>("label", 100, 20);
    label->text = "fixed";
    label->typeText("x");
    EXPECT_EQ(label->text, "fixed");
}

TEST_F(WidgetsTest, PictureBoxShowsALoadedPictureAndStaysEmptyOnFailure) {
    auto server = start_web_host(dir.path());
    std::ofstream(dir.path() / "assets" / "not_a_picture.png") << "plain text";
    auto box = rt::make<rt::PictureBox>("image", 40, 40);
    root->addChild(box);
    Events ev;
    box->addEventListener(rt::PICTURE_COMPLETE, &ev, &Events::on);
    box->addEventListener(rt::PICTURE_ERROR, &ev, &Events::on);
    struct Case {
        std::string url;
        bool loads;
    } cases[] = {{server->baseUrl() + "/42/picture?type=large", true},
                 {server->baseUrl() + "/lumvex_assets/not_a_picture.png", false},
                 {server->baseUrl() + "/lumvex_assets/missing.png", false},
                 {"http://127.0.0.1:1/nothing.png", false}};
    for (const auto& c : cases) {
        ev.seen.clear();
        box->load(c.url);
        runtime.advanceFrames(1);
        EXPECT_EQ(box->loaded(), c.loads) << c.url;
        EXPECT_EQ(ev.seen, (std::vector<std::string>{c.loads ? rt::PICTURE_COMPLETE : rt::PICTURE_ERROR})) << c.url;
    }
}

}  // namespace
