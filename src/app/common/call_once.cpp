#include "common/call_once.hpp"

#include <memory>
#include <vector>

#include "common/Globe.hpp"

namespace {
struct OneShot : std::enable_shared_from_this<OneShot> {
    std::function<void(const rt::Record&)> fn;
    void on(rt::Event&);
};

std::vector<std::shared_ptr<OneShot>>& waiting() {
    static std::vector<std::shared_ptr<OneShot>> w;
    return w;
}

void OneShot::on(rt::Event&) {
    Globe& g = Globe::self();
    g.amf_instance.removeEventListener(Amfcall::AMF_RESPONSE, this, &OneShot::on);
    auto self = shared_from_this();
    std::erase(waiting(), self);
    fn(g.amf_obj);
}
}  // namespace

void call_once(const std::string& path, const rt::Record& record, std::function<void(const rt::Record&)> on_answer) {
    auto shot = std::make_shared<OneShot>();
    shot->fn = std::move(on_answer);
    waiting().push_back(shot);
    Globe& g = Globe::self();
    g.amf_instance.addWeakEventListener(Amfcall::AMF_RESPONSE, shot, &OneShot::on);
    g.amf_instance.functioncall(path, record);
}
