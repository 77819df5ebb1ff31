#pragma once
// The sign-in frame's set-up and its home view: register, sign in, or sign in with Facebook.

#include <memory>

#include "common/push.hpp"
#include "runtime/clip.hpp"

class Main {
public:
    explicit Main(rt::Clip& display);
    ~Main();

private:
    void onHome(rt::Event& e);
    void onBack(rt::Event& e);
    void onRegister(rt::Event& e);
    void onSignIn(rt::Event& e);
    void onFbLoginSuccess(rt::Event& e);
    void onFbUserDetails(rt::Event& e);
    void arm(const char* path, void (Main::*member)(rt::Event&));

    rt::Clip& display_;
    std::shared_ptr<push> push_;
};
