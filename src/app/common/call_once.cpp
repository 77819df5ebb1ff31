#include "common/call_once.hpp"

#include <memory>
#include <vector>

#include "common/Globe.hpp"

namespace {
struct OneShot : std::enable_shared_from_this<OneShot> {
    std::function<void(const rt::Record&)> fn;
    std::function<void()> fail;
    void on(rt::Event&);
    void onFailed(rt::Event&);
    void detach();
};

std::vector<std::shared_ptr<OneShot>>& waiting() {
    static std::vector<std::shared_ptr<OneShot>> w;
    return w;
}

void OneShot::detach() {
    Globe& g = Globe::self();
    g.amf_instance.removeEventListener(Amfcall::AMF_RESPONSE, this, &OneShot::on);
    g.amf_instance.removeEventListener(Amfcall::AMF_FAILED, this, &OneShot::onFailed);
}

void OneShot::on(rt::Event&) {
    detach();
    auto self = shared_from_this();
    std::erase(waiting(), self);
    fn(Globe::self().amf_obj);
}

void OneShot::onFailed(rt::Event&) {
    detach();
    auto self = shared_from_this();
    std::erase(waiting(), self);
    fail();
}
}  // namespace

void call_once(const std::string& path, const rt::Record& record, std::function<void(const rt::Record&)> on_answer,
               std::function<void()> on_failure) {
    auto shot = std::make_shared<OneShot>();
    shot->fn = std::move(on_answer);
    shot->fail = std::move(on_failure);
    waiting().push_back(shot);
    Globe& g = Globe::self();
    g.amf_instance.addWeakEventListener(Amfcall::AMF_RESPONSE, shot, &OneShot::on);
    if (shot->fail) g.amf_instance.addWeakEventListener(Amfcall::AMF_FAILED, shot, &OneShot::onFailed);
    g.amf_instance.functioncall(path, record);
}
