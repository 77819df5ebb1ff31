#pragma once
// The push-notification service as the app sees it, and the stand-in where there is none.

#include <memory>
#include <string>

namespace sdk {

/// Notification events; each carries the notification's raw payload.
class PushListener {
public:
    virtual ~PushListener() = default;
    virtual void onAlertDismissed(const std::string& payload) = 0;
    virtual void onNotificationInForeground(const std::string& payload) = 0;
    virtual void onResumedFromNotification(const std::string& payload) = 0;
};

class PushSdk {
public:
    virtual ~PushSdk() = default;
    virtual bool isSupported() const = 0;
    virtual bool notificationsAvailable() const = 0;
    virtual void init(const std::string& app_id, const std::string& sender_number, bool on) = 0;
    /// Events go to `listener` as long as it lives.
    virtual void subscribe(std::weak_ptr<PushListener> listener) = 0;
};

/// No push service on this platform: notifications are not available.
class UnavailablePushSdk : public PushSdk {
public:
    bool isSupported() const override { return false; }
    bool notificationsAvailable() const override { return false; }
    void init(const std::string&, const std::string&, bool) override {}
    void subscribe(std::weak_ptr<PushListener>) override {}
};

}  // namespace sdk
