#pragma once
// Starts the push-notification service at sign-in time.

#include "sdk/push_sdk.hpp"

class push {
public:
    push(sdk::PushSdk& sdk, const std::string& app_id, const std::string& sender_number);
};
