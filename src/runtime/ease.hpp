#pragma once
// Easing curves: f(ratio) with f(0) = 0 and f(1) = 1 exactly.

#include <string>

namespace rt {

using Ease = double (*)(double);

namespace ease {
double linear(double t);
double quartIn(double t);
double quartOut(double t);
double quartInOut(double t);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double elasticIn(double t);
double elasticOut(double t);
double elasticInOut(double t);
double bounceIn(double t);
double bounceOut(double t);
double bounceInOut(double t);

/// Ease by name ("elasticOut", "linear", ...); null for an unknown name.
Ease byName(const std::string& name);
}  // namespace ease

}  // namespace rt
