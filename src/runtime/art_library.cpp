#include "runtime/art_library.hpp"

#include <fstream>

#include "runtime/bar_clip.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/clip.hpp"
#include "runtime/list_control.hpp"
#include "runtime/sha256.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace rt {

namespace {
constexpr int kMaxDepth = 64;  // guards against a class that includes itself

double num(const json& n, const char* key, double fallback) {
    auto it = n.find(key);
    return (it != n.end() && it->is_number()) ? it->get<double>() : fallback;
}
std::string str(const json& n, const char* key, const std::string& fallback = {}) {
    auto it = n.find(key);
    return (it != n.end() && it->is_string()) ? it->get<std::string>() : fallback;
}
bool flag(const json& n, const char* key, bool fallback) {
    auto it = n.find(key);
    return (it != n.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

ShapePart part_of(const json& n, ShapePart::Kind kind) {
    ShapePart p;
    p.kind = kind;
    p.box = {num(n, "px", 0), num(n, "py", 0), num(n, "w", 0), num(n, "h", 0)};
    p.radius = num(n, "radius", 0);
    p.fill = Color::parse(str(n, "fill", "#ffffff"));
    if (n.contains("stroke")) {
        p.stroke = Color::parse(str(n, "stroke"));
        p.strokeWidth = num(n, "strokeWidth", 1);
    }
    if (auto it = n.find("points"); it != n.end() && it->is_array()) {
        p.kind = ShapePart::Kind::Polygon;
        for (const auto& pt : *it)
            if (pt.is_array() && pt.size() == 2 && pt[0].is_number() && pt[1].is_number())
                p.points.push_back({pt[0].get<double>(), pt[1].get<double>()});
    }
    return p;
}

TextStyle style_of(const json& n) {
    TextStyle s;
    s.size = num(n, "size", 16);
    s.color = Color::parse(str(n, "color", "#ffffff"));
    s.bold = flag(n, "bold", false);
    std::string a = str(n, "align", "left");
    s.align = a == "center" ? TextAlign::Center : a == "right" ? TextAlign::Right : TextAlign::Left;
    s.wrap = flag(n, "wrap", false);
    return s;
}

void apply_common(Element& e, const json& n) {
    if (n.contains("name") && n["name"].is_string()) e.name = n["name"].get<std::string>();
    e.x = num(n, "x", e.x);
    e.y = num(n, "y", e.y);
    double s = num(n, "scale", 1);
    e.scaleX = num(n, "scaleX", s);
    e.scaleY = num(n, "scaleY", s);
    e.rotation = num(n, "rotation", e.rotation);
    e.alpha = num(n, "alpha", e.alpha);
    e.visible = flag(n, "visible", e.visible);
    e.mouseEnabled = flag(n, "mouse", e.mouseEnabled);
    e.mouseChildren = flag(n, "mouseChildren", e.mouseChildren);
    // "modal": "covers" (takes every tap) or "dims" (and dims what lies beneath).
    std::string modal = str(n, "modal", "");
    if (modal == "covers") e.modal = Modal::Covers;
    if (modal == "dims") e.modal = Modal::Dims;
}
}  // namespace

std::optional<std::string> ArtLibrary::loadFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return "cannot read art file " + file.string();
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) return "art file " + file.string() + " is not valid JSON";
    return addDocument(doc, file.parent_path());
}

std::optional<std::string> ArtLibrary::loadPackage(const Bytes& bytes, const std::string& expected_sha256) {
    std::string actual = sha256_hex(bytes);
    if (expected_sha256.empty() || actual != expected_sha256)
        return "art package refused: its SHA-256 " + actual + " does not match the configured value";
    json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) return "art package is not valid JSON";
    // Packages carry vector art only: no file references outside themselves.
    return addDocument(doc, fs::path());
}

std::optional<std::string> ArtLibrary::addDocument(const json& doc, const fs::path& base_dir) {
    if (!doc.is_object()) return "art document must be an object";
    auto classes = doc.find("classes");
    if (classes == doc.end() || !classes->is_object()) return "art document has no \"classes\" object";
    for (auto it = classes->begin(); it != classes->end(); ++it) {
        if (!it->is_object()) return "art class " + it.key() + " must be an object";
    }
    for (auto it = classes->begin(); it != classes->end(); ++it) classes_[it.key()] = {*it, base_dir};
    if (auto s = doc.find("sounds"); s != doc.end() && s->is_object()) {
        for (auto it = s->begin(); it != s->end(); ++it) {
            SoundDef d;
            std::string f = str(*it, "file");
            if (!f.empty() && !base_dir.empty()) d.file = (soundDir_.empty() ? base_dir : soundDir_) / f;
            d.toneHz = num(*it, "tone", 440);
            d.ms = num(*it, "ms", 100);
            sounds_[it.key()] = d;
        }
    }
    return std::nullopt;
}

bool ArtLibrary::has(const std::string& class_name) const {
    if (classes_.count(class_name)) return true;
    for (const auto& g : generators_)
        if (g(class_name)) return true;
    return false;
}

Element::Ptr ArtLibrary::build(const std::string& class_name) const {
    auto it = classes_.find(class_name);
    if (it != classes_.end()) {
        Element::Ptr e = buildNode(it->second.node, it->second.base, 0);
        if (e && !it->second.node.contains("name")) e->name = class_name;
        return e;
    }
    for (const auto& g : generators_)
        if (auto e = g(class_name)) return e;
    return nullptr;
}

Element::Ptr ArtLibrary::buildNode(const json& node) const {
    return buildNode(node, fs::path(), 0);
}

std::optional<SoundDef> ArtLibrary::sound(const std::string& class_name) const {
    auto it = sounds_.find(class_name);
    if (it == sounds_.end()) return std::nullopt;
    return it->second;
}

Element::Ptr ArtLibrary::buildNode(const json& n, const fs::path& base, int depth) const {
    if (!n.is_object() || depth > kMaxDepth) return nullptr;
    std::string type = str(n, "type", "sprite");
    Element::Ptr e;
    if (type == "instance") {
        std::string cls = str(n, "class");
        auto it = classes_.find(cls);
        if (it != classes_.end()) {
            e = buildNode(it->second.node, it->second.base, depth + 1);
            if (e && !it->second.node.contains("name")) e->name = cls;
        } else {
            e = build(cls);
        }
        if (!e) e = make<Element>(cls);
    } else if (type == "bar") {
        auto b = make<BarClip>("", static_cast<int>(num(n, "frames", 100)), num(n, "w", 120), num(n, "h", 10));
        if (n.contains("fill")) b->fill = Color::parse(str(n, "fill"));
        if (n.contains("track")) b->track = Color::parse(str(n, "track"));
        e = b;
    } else if (type == "clip") {
        e = make<Clip>("", static_cast<int>(num(n, "frames", 1)));
    } else if (type == "rect" || type == "ellipse" || type == "polygon") {
        auto s = make<Shape>();
        s->parts.push_back(part_of(n, type == "ellipse" ? ShapePart::Kind::Ellipse : ShapePart::Kind::Rect));
        e = s;
    } else if (type == "shape") {
        auto s = make<Shape>();
        if (auto it = n.find("parts"); it != n.end() && it->is_array())
            for (const auto& p : *it)
                s->parts.push_back(
                    part_of(p, str(p, "kind") == "ellipse" ? ShapePart::Kind::Ellipse : ShapePart::Kind::Rect));
        e = s;
    } else if (type == "text" || type == "input") {
        auto t = make<TextField>("", num(n, "w", 100), num(n, "h", 24));
        t->text = str(n, "text");
        t->style = style_of(n);
        t->editable = type == "input";
        t->selectable = flag(n, "selectable", t->editable);
        t->password = flag(n, "password", false);
        t->maxChars = static_cast<std::size_t>(num(n, "maxChars", 0));
        t->background = Color::parse(str(n, "bg", t->editable ? "#ffffff" : "#00000000"));
        t->border = Color::parse(str(n, "border", "#00000000"));
        t->mouseEnabled = t->editable || t->selectable;
        e = t;
    } else if (type == "bitmap") {
        std::string src = str(n, "src");
        // Only files beside the art file; a package has none.
        fs::path file = (!base.empty() && !src.empty() && src.find("..") == std::string::npos && src[0] != '/')
                            ? base / src
                            : fs::path();
        e = make<Bitmap>("", file.string(), num(n, "w", 0), num(n, "h", 0));
    } else if (type == "button") {
        // A tappable plate with a label; taps on the label count as taps on the button.
        double w = num(n, "w", 120), h = num(n, "h", 40);
        auto b = make<Element>();
        auto plate = make<Shape>("plate");
        ShapePart part;
        part.box = {0, 0, w, h};
        part.radius = num(n, "radius", h / 2);
        part.fill = Color::parse(str(n, "fill", "#2f7d4f"));
        part.stroke = Color::parse(str(n, "stroke", "#f4d27a"));
        part.strokeWidth = num(n, "strokeWidth", 2);
        plate->parts.push_back(part);
        b->addChild(plate);
        auto label = make<TextField>("label", w, h);
        label->text = str(n, "label");
        label->style = style_of(n);
        label->style.align = TextAlign::Center;
        label->style.bold = flag(n, "bold", true);
        label->mouseEnabled = false;
        b->addChild(label);
        b->mouseChildren = false;
        e = b;
    } else if (type == "picture") {
        e = make<PictureBox>("", num(n, "w", 50), num(n, "h", 50));
    } else if (type == "list") {
        auto l = make<ListControl>("", num(n, "w", 200), num(n, "h", 200), num(n, "rowHeight", 32));
        l->style = style_of(n);
        e = l;
    } else {
        e = make<Element>();
    }
    apply_common(*e, n);
    if (auto it = n.find("children"); it != n.end() && it->is_array())
        for (const auto& c : *it)
            if (auto child = buildNode(c, base, depth + 1)) e->addChild(child);
    if (auto* clip = dynamic_cast<Clip*>(e.get())) {
        if (auto it = n.find("timeline"); it != n.end() && it->is_array()) {
            for (const auto& entry : *it) {
                auto child = buildNode(entry.value("node", json::object()), base, depth + 1);
                if (!child) continue;
                auto frames = entry.value("frames", json::array({1, 0}));
                int first = frames.size() > 0 && frames[0].is_number() ? frames[0].get<int>() : 1;
                int last = frames.size() > 1 && frames[1].is_number() ? frames[1].get<int>() : 0;
                clip->placeOnFrames(child, first, last);
            }
        }
        clip->enterFirstFrame();
        if (!flag(n, "playing", false)) clip->stop();
    }
    if (std::string m = str(n, "mask"); !m.empty()) e->setMask(e->getChildByName(m));
    return e;
}

}  // namespace rt
