#pragma once
// What every screen calls to share a post or invite friends: signs in first when needed.

#include <memory>

#include "runtime/event.hpp"
#include "runtime/value.hpp"

class FaceBook_share : public std::enable_shared_from_this<FaceBook_share> {
public:
    /// Shares `post` (intro, caption, description, url, image).
    void init(const rt::Record& post);
    void FB_Invite();

private:
    void fb_loginSuccess(rt::Event& e);
    void fb_loginSuccess1(rt::Event& e);
    rt::Record kept_;
};

/// The share post every screen builds: the two fixed texts, then its own three.
rt::Record share_post(const std::string& description, const std::string& url, const std::string& image);
