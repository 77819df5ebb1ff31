#include "common/push.hpp"

#include "common/status_line.hpp"

push::push(sdk::PushSdk& sdk, const std::string& app_id, const std::string& sender_number) {
    if (sdk.isSupported() && sdk.notificationsAvailable()) {
        write_status("Notification Worked...");
        sdk.init(app_id, sender_number, true);
    } else {
        write_status("Notification Not Worked...");
    }
}
