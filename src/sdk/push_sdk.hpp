#pragma once
// The push-notification service as the app sees it, and the stand-in where there is none.

#include <string>

namespace sdk {

class PushSdk {
public:
    virtual ~PushSdk() = default;
    virtual bool isSupported() const = 0;
    virtual bool notificationsAvailable() const = 0;
    virtual void init(const std::string& app_id, const std::string& sender_number, bool on) = 0;
};

/// No push service on this platform: notifications are not available.
class UnavailablePushSdk : public PushSdk {
public:
    bool isSupported() const override { return false; }
    bool notificationsAvailable() const override { return false; }
    void init(const std::string&, const std::string&, bool) override {}
};

}  // namespace sdk
