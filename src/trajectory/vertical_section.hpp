// The vertical section: the horizontal displacement projected on an azimuth.
#pragma once

namespace lkrva::trajectory {

/// X·cos(rad(azimuth)) + Y·sin(rad(azimuth)) in extended precision, stored:
/// the distance from the wellhead along the azimuth (degrees clockwise from
/// north) of the point (X north, Y east); negative behind the wellhead.
/// Equals the closure distance when the azimuth is the closure azimuth, to
/// within rounding. Cost: one sine-and-cosine pair.
double VerticalSection(double X, double Y, double azimuth);

}  // namespace lkrva::trajectory
