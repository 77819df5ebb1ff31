#include "runtime/bitmap.hpp"

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {

namespace {
bool looks_like_picture(const Bytes& b) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    if (b.size() >= 4 && std::equal(png, png + 4, b.begin())) return true;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return true;  // JPEG
    if (b.size() >= 4 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') return true;
    return false;
}
}  // namespace

void PictureBox::setPicture(Bytes bytes) {
    bytes_ = std::make_shared<Bytes>(std::move(bytes));
}

void PictureBox::load(const std::string& url) {
    url_ = url;
    bytes_.reset();
    Runtime* rt = runtime();
    if (!rt || url.empty()) {
        Event e(PICTURE_ERROR);
        dispatchEvent(e);
        return;
    }
    unsigned generation = ++generation_;
    std::weak_ptr<Element> self = weak_from_this();
    HttpRequest req;
    req.url = url;
    rt->http().send(req, [self, generation](const HttpResponse& r) {
        auto keep = self.lock();
        auto* box = static_cast<PictureBox*>(keep.get());
        if (!box || box->generation_ != generation) return;  // gone, or a newer load started
        if (r.ok() && looks_like_picture(r.body)) {
            box->setPicture(r.body);
            Event e(PICTURE_COMPLETE);
            box->dispatchEvent(e);
        } else {
            log::debug("picture not loaded: " + box->url_ + " " +
                       (r.error.empty() ? std::to_string(r.status) : r.error));
            Event e(PICTURE_ERROR);
            box->dispatchEvent(e);
        }
    });
}

}  // namespace rt
