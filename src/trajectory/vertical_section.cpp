// The vertical section at an azimuth.
#include "trajectory/vertical_section.hpp"

#include "trajectory/extended.hpp"

namespace lkrva::trajectory {

double VerticalSection(double X, double Y, double azimuth) {
  const SinCos a = SinAndCos(Radians(azimuth));
  return Store(real(X) * a.cos + real(Y) * a.sin);
}

}  // namespace lkrva::trajectory
