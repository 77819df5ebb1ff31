#pragma once
// The one event of the app bus: a record whose `message` says what it is.

#include "runtime/event.hpp"
#include "runtime/value.hpp"

class DataEvent : public rt::Event {
public:
    static inline const std::string DATA_RECEIVED = "dataReceived";

    explicit DataEvent(rt::Record data) : rt::Event(DATA_RECEIVED), customData(std::move(data)) {}
    rt::Record customData;
};
