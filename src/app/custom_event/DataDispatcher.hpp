#pragma once
// The app-wide bus: parts that do not hold each other exchange short messages here.

#include <memory>

#include "custom_event/DataEvent.hpp"

class DataDispatcher : public rt::EventDispatcher {
public:
    /// Posts `data`: delivered to every attached handler at once, before this returns.
    void getData(rt::Record data);
    /// The event made last (kept; nothing reads it).
    const std::shared_ptr<DataEvent>& dataEvent() const { return dataEvent_; }

private:
    std::shared_ptr<DataEvent> dataEvent_;
};
