#include "common/push.hpp"

#include "common/status_line.hpp"

std::shared_ptr<push> push::create(sdk::PushSdk& sdk, const std::string& app_id, const std::string& sender_number) {
    std::shared_ptr<push> p(new push());
    if (sdk.isSupported() && sdk.notificationsAvailable()) {
        write_status("Notification Worked...");
        sdk.init(app_id, sender_number, true);
        sdk.subscribe(p);
    } else {
        write_status("Notification Not Worked...");
    }
    return p;
}

// The app takes no action on a notification beyond showing its payload.
void push::onAlertDismissed(const std::string& payload) {
    write_status(payload);
}
void push::onNotificationInForeground(const std::string& payload) {
    write_status(payload);
}
void push::onResumedFromNotification(const std::string& payload) {
    write_status(payload);
}
