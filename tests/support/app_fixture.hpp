#pragma once
// The whole app on a headless runtime with a virtual clock, a fresh session record and a
// fresh data folder.

#include <gtest/gtest.h>

#include "app_settings.hpp"
#include "common/Globe.hpp"
#include "orvanta_app.hpp"
#include "runtime/runtime.hpp"
#include "runtime/script_driver.hpp"
#include "support/temp_dir.hpp"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Globe::renewForTests();
        rt::RuntimeConfig c;
        c.dataDir = dir.path() / "data";
        runtime = std::make_unique<rt::Runtime>(c);
        define_app_settings(runtime->settings());
        // The platform has no ad or push service unless a test puts one in.
        runtime->settings().set("ad_sdk", "off");
        runtime->settings().set("push_sdk", "off");
        runtime->setKeepAwakeHook([this](bool) { return keepAwakeSupported; });
    }
    void TearDown() override {
        runtime.reset();
        Globe::renewForTests();
    }
    void start() { ASSERT_EQ(install_app(*runtime), std::nullopt); }
    rt::Clip& root() { return *static_cast<rt::Clip*>(runtime->stage().children().front().get()); }
    rt::Element* find(const std::string& path) { return rt::ScriptDriver::resolve(*runtime, path); }
    void tap(const std::string& path) {
        rt::Element* e = find(path);
        ASSERT_NE(e, nullptr) << path;
        runtime->input().tap(e->getBounds().center());
    }

    TempDir dir;
    std::unique_ptr<rt::Runtime> runtime;
    bool keepAwakeSupported = true;
};
