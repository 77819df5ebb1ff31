#include "common/scroll.hpp"

#include <cmath>

#include "common/Globe.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
const char* kService = "palvena/palvena_leaderBoard/leaderBoard";

/// Height in the parent's units, children included.
double height_of(const rt::Element& e) {
    return e.getBounds(e.parent()).h;
}

void write(rt::Element& row, const char* field, const std::string& value) {
    if (auto* t = row.childAs<rt::TextField>(field)) t->text = value;
}
}  // namespace

scroll::scroll(rt::Clip& root) : rt::Element("scroll"), root_(root.weak_from_this()) {}

scroll::~scroll() {
    Globe::self().amf_instance.removeEventListener(Amfcall::AMF_RESPONSE, this, &scroll::genClips);
    rt::Clip* r = root();
    if (!r) return;
    if (rt::Stage* s = r->stage()) s->detachAll(this);
    for (const char* name : {"close_mc", "scrollFace", "btnUp", "btnDown"})
        if (rt::Element* e = part(name)) e->detachAll(this);
}

rt::Element* scroll::board() const {
    rt::Clip* r = root();
    return r ? r->getChildByName("Leader_Board") : nullptr;
}

rt::Runtime* scroll::boardRuntime() const {
    rt::Clip* r = root();
    return r ? r->runtime() : nullptr;
}

rt::Element* scroll::part(const char* name) const {
    rt::Element* b = board();
    return b ? b->findDescendant(name) : nullptr;
}

void scroll::Init() {
    Globe& g = Globe::self();
    g.amf_instance.addEventListener(Amfcall::AMF_RESPONSE, this, &scroll::genClips);
    g.amf_instance.functioncall(kService, rt::Record{{"message", "Give LeaderBoard Details"}});
}

void scroll::genClips(rt::Event&) {
    const rt::Record& answer = Globe::self().amf_obj;
    if (!rt::message_is(answer.get("message"), "LeaderBoard Details")) return;
    rt::Runtime* rt = boardRuntime();
    rt::Element* panel = board();
    rt::Element* content = part("contentMain");
    if (!rt || !panel || !content) return;
    rt->tweens().slide(*panel, 0, 0, 2, rt::ease::elasticOut);
    // A second answer while the board is open rebuilds it rather than listing everyone twice.
    removeRows();
    double offset = 0;
    const rt::Value& details = answer.get("details");
    if (details.is_list()) {
        for (const rt::Value& entry : details.as_list()) {
            auto row = rt->art().build("clip");
            if (!row) break;
            const rt::Record player = entry.is_record() ? entry.as_record() : rt::Record{};
            write(*row, "txt1", rt::to_text(player.get("userName")));
            write(*row, "txt2", rt::to_text(player.get("totalCoins")));
            row->y = offset;
            content->addChild(row);
            offset += height_of(*row) + 2;
        }
    }
    if (rt::Element* close = part("close_mc")) close->addEventListener(rt::pointer::CLICK, this, &scroll::Close_Board);
    Allignment();
    initFunc();
}

void scroll::Allignment() {
    rt::Element *content = part("contentMain"), *mask = part("maskedView");
    rt::Element *track = part("scrollTrack"), *face = part("scrollFace");
    if (!content || !mask || !track || !face) return;
    if (!startY_) startY_ = content->y;
    initContentPos = *startY_;
    content->y = initContentPos;
    face->y = track->y;
    scrollHeight = height_of(*track);
    contentHeight = height_of(*content);
    scrollFaceHeight = height_of(*face);
    maskHeight = height_of(*mask);
    initPosition = track->y;
    finalContentPos = maskHeight - contentHeight + initContentPos;
    top = track->y;
    bottom1 = track->y + scrollHeight - scrollFaceHeight;
    bottom = scrollHeight - scrollFaceHeight;
    moveVal = (contentHeight - maskHeight) / (scrollHeight - scrollFaceHeight);
    scrollNum = 0;
}

void scroll::initFunc() {
    rt::Element *content = part("contentMain"), *mask = part("maskedView");
    if (!content || !mask) return;
    content->setMask(mask);
    bool controls = contentHeight >= maskHeight;
    for (const char* name : {"scrollFace", "scrollTrack", "btnUp", "btnDown"})
        if (rt::Element* e = part(name)) e->visible = controls;
    if (rt::Runtime* rt = boardRuntime()) rt->stage().addEventListener(rt::ENTER_FRAME, this, &scroll::checkScrollFun);
    if (rt::Element* face = part("scrollFace"))
        face->addEventListener(rt::pointer::DOWN, this, &scroll::scroll_downFunc);
    if (rt::Element* up = part("btnUp")) up->addEventListener(rt::pointer::DOWN, this, &scroll::btnup_Down);
    if (rt::Element* down = part("btnDown")) down->addEventListener(rt::pointer::DOWN, this, &scroll::btndown_Down);
    for (const char* name : {"btnUp", "btnDown"})
        if (rt::Element* b = part(name)) {
            b->addEventListener(rt::pointer::UP, this, &scroll::btnup_Up);
            b->addEventListener(rt::pointer::ROLL_OUT, this, &scroll::btnup_Up);
        }
}

void scroll::scroll_downFunc(rt::Event&) {
    rt::Runtime* rt = boardRuntime();
    rt::Element* face = part("scrollFace");
    if (!rt || !face) return;
    rt->input().startDrag(*face, {face->x, top, 0, bottom});
    rt->stage().addEventListener(rt::pointer::MOVE, this, &scroll::mouseMoveFun);
    rt->stage().addEventListener(rt::pointer::UP, this, &scroll::scroll_upFunc);
}

void scroll::mouseMoveFun(rt::Event&) {
    rt::Element *face = part("scrollFace"), *content = part("contentMain");
    if (!face || !content) return;
    double dy = std::fabs(initPosition - face->y);
    content->y = std::round(initContentPos - dy * moveVal);
}

void scroll::scroll_upFunc(rt::Event&) {
    endDrag();
}

void scroll::endDrag() {
    rt::Runtime* rt = boardRuntime();
    if (!rt) return;
    if (rt->input().dragging() == part("scrollFace")) rt->input().stopDrag();
    rt->stage().removeEventListener(rt::pointer::MOVE, this, &scroll::mouseMoveFun);
    rt->stage().removeEventListener(rt::pointer::UP, this, &scroll::scroll_upFunc);
}

void scroll::btnup_Down(rt::Event&) {
    scrollNum = 1;
}

void scroll::btndown_Down(rt::Event&) {
    scrollNum = 2;
}

void scroll::btnup_Up(rt::Event&) {
    scrollNum = 0;
}

void scroll::checkScrollFun(rt::Event&) {
    rt::Element *face = part("scrollFace"), *content = part("contentMain"), *mask = part("maskedView");
    if (!face || !content || !mask) return;
    if (scrollNum == 1) {
        if (content->y + speed < mask->y) {
            face->y = face->y <= top ? top : face->y - speed / moveVal;
            content->y += speed;
        } else {
            face->y = top;
            content->y = mask->y;
            scrollNum = 0;
        }
    } else if (scrollNum == 2) {
        if (content->y - speed > finalContentPos) {
            face->y = face->y >= bottom1 ? bottom1 : face->y + speed / moveVal;
            content->y -= speed;
        } else {
            face->y = bottom1;
            content->y = finalContentPos;
            scrollNum = 0;
        }
    }
}

void scroll::Close_Board(rt::Event&) {
    if (rt::Runtime* rt = boardRuntime()) {
        if (rt::Element* panel = board()) rt->tweens().slide(*panel, 0, 500, 2, rt::ease::elasticOut);
        rt->stage().removeEventListener(rt::ENTER_FRAME, this, &scroll::checkScrollFun);
    }
    endDrag();
    scrollNum = 0;
    removeRows();
}

void scroll::removeRows() {
    if (rt::Element* content = part("contentMain"))
        while (content->numChildren()) content->removeChild(content->children().back().get());
}
