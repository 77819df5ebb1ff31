#include "runtime/ease.hpp"

#include <cmath>
#include <map>

namespace rt::ease {

namespace {
constexpr double kBack = 1.70158;
constexpr double kPeriod = 0.3;

// Pins the end points so that a tween lands exactly on its target.
template <double (*F)(double)>
double pinned(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return F(t);
}

double quartInRaw(double t) {
    return t * t * t * t;
}
double quartOutRaw(double t) {
    double u = t - 1;
    return 1 - u * u * u * u;
}
double quartInOutRaw(double t) {
    return t < 0.5 ? 8 * t * t * t * t : 1 - 8 * std::pow(t - 1, 4);
}
double backInRaw(double t) {
    return t * t * ((kBack + 1) * t - kBack);
}
double backOutRaw(double t) {
    double u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}
double backInOutRaw(double t) {
    double s = kBack * 1.525;
    double u = t * 2;
    if (u < 1) return 0.5 * (u * u * ((s + 1) * u - s));
    u -= 2;
    return 0.5 * (u * u * ((s + 1) * u + s) + 2);
}
double elasticOutRaw(double t) {
    double s = kPeriod / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * M_PI) / kPeriod) + 1;
}
double elasticInRaw(double t) {
    double s = kPeriod / 4;
    double u = t - 1;
    return -(std::pow(2, 10 * u) * std::sin((u - s) * (2 * M_PI) / kPeriod));
}
double elasticInOutRaw(double t) {
    double p = kPeriod * 1.5;
    double s = p / 4;
    double u = t * 2 - 1;
    if (u < 0) return -0.5 * (std::pow(2, 10 * u) * std::sin((u - s) * (2 * M_PI) / p));
    return std::pow(2, -10 * u) * std::sin((u - s) * (2 * M_PI) / p) * 0.5 + 1;
}
double bounceOutRaw(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double bounceInRaw(double t) {
    return 1 - bounceOutRaw(1 - t);
}
double bounceInOutRaw(double t) {
    return t < 0.5 ? bounceInRaw(t * 2) * 0.5 : bounceOutRaw(t * 2 - 1) * 0.5 + 0.5;
}
double linearRaw(double t) {
    return t;
}
}  // namespace

double linear(double t) {
    return pinned<linearRaw>(t);
}
double quartIn(double t) {
    return pinned<quartInRaw>(t);
}
double quartOut(double t) {
    return pinned<quartOutRaw>(t);
}
double quartInOut(double t) {
    return pinned<quartInOutRaw>(t);
}
double backIn(double t) {
    return pinned<backInRaw>(t);
}
double backOut(double t) {
    return pinned<backOutRaw>(t);
}
double backInOut(double t) {
    return pinned<backInOutRaw>(t);
}
double elasticIn(double t) {
    return pinned<elasticInRaw>(t);
}
double elasticOut(double t) {
    return pinned<elasticOutRaw>(t);
}
double elasticInOut(double t) {
    return pinned<elasticInOutRaw>(t);
}
double bounceIn(double t) {
    return pinned<bounceInRaw>(t);
}
double bounceOut(double t) {
    return pinned<bounceOutRaw>(t);
}
double bounceInOut(double t) {
    return pinned<bounceInOutRaw>(t);
}

Ease byName(const std::string& name) {
    static const std::map<std::string, Ease> table = {
        {"linear", linear},           {"quartIn", quartIn},
        {"quartOut", quartOut},       {"quartInOut", quartInOut},
        {"backIn", backIn},           {"backOut", backOut},
        {"backInOut", backInOut},     {"elasticIn", elasticIn},
        {"elasticOut", elasticOut},   {"elasticInOut", elasticInOut},
        {"bounceIn", bounceIn},       {"bounceOut", bounceOut},
        {"bounceInOut", bounceInOut},
    };
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

}  // namespace rt::ease
