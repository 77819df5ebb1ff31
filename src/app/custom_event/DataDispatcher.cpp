#include "custom_event/DataDispatcher.hpp"

void DataDispatcher::getData(rt::Record data) {
    auto event = std::make_shared<DataEvent>(std::move(data));
    dataEvent_ = event;
    dispatchEvent(*event);
}
