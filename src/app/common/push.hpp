#pragma once
// Starts the push-notification service at sign-in time and reports what arrives.

#include <memory>

#include "sdk/push_sdk.hpp"

class push : public sdk::PushListener, public std::enable_shared_from_this<push> {
public:
    static std::shared_ptr<push> create(sdk::PushSdk& sdk, const std::string& app_id, const std::string& sender_number);

    void onAlertDismissed(const std::string& payload) override;
    void onNotificationInForeground(const std::string& payload) override;
    void onResumedFromNotification(const std::string& payload) override;

private:
    push() = default;
};
