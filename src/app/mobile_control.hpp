#pragma once
// Device keys: the screen stays awake, Back asks before leaving, Menu and Home leave at once.

#include <memory>

#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"

class mobile_control : public std::enable_shared_from_this<mobile_control> {
public:
    /// Acts from creation on. The application holds the key handler only as long as the root
    /// clip holds the returned object.
    static std::shared_ptr<mobile_control> create(rt::Clip& display);
    ~mobile_control();

private:
    explicit mobile_control(rt::Clip& display) : display_(display) {}
    void onKeyDown(rt::KeyEvent& e);
    void showConfirmation();
    void onConfirmTap(rt::Event& e);
    void arm(bool on);

    rt::Clip& display_;
    std::weak_ptr<rt::Element> yes_, no_;
};
