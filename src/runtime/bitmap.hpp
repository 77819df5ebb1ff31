#pragma once
// Pictures: a bitmap from the art library, and a picture box that loads from an address.

#include "runtime/element.hpp"

namespace rt {

class Bitmap : public Element {
public:
    Bitmap(std::string name, std::string image_path, double w, double h)
        : Element(std::move(name)), path(std::move(image_path)), width(w), height(h) {}
    std::string path;
    double width, height;
    bool smoothing = true;
    Rect contentBounds() const override { return {0, 0, width, height}; }

protected:
    void paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const override {
        p.drawImage(path, nullptr, contentBounds(), m, alpha, tint, smoothing);
    }
};

/// Fired on a picture box when its load finished (`loaded()` tells how).
inline const std::string PICTURE_COMPLETE = "complete";
inline const std::string PICTURE_ERROR = "ioError";

/// Loads a picture from an address; a failed load leaves the box empty.
class PictureBox : public Element {
public:
    PictureBox(std::string name, double w, double h) : Element(std::move(name)), width(w), height(h) {}
    double width, height;

    /// Starts loading `url` through the runtime's HTTP client (needs to be on a stage).
    void load(const std::string& url);
    /// Puts encoded picture bytes in the box (what a finished load does).
    void setPicture(Bytes bytes);
    void clear() { bytes_.reset(); }
    bool loaded() const { return bytes_ != nullptr; }
    const std::string& url() const { return url_; }

    Rect contentBounds() const override { return {0, 0, width, height}; }

protected:
    void paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const override {
        if (bytes_)
            p.drawImage("picture:" + url_ + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(bytes_.get())),
                        bytes_.get(), contentBounds(), m, alpha, tint, true);
    }

private:
    std::string url_;
    std::shared_ptr<Bytes> bytes_;
    unsigned generation_ = 0;
};

}  // namespace rt
