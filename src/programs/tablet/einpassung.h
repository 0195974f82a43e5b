// Fitting an image onto the drawing: affine maps from image pixels to
// millimetres, found from reference points whose place on the image and
// whose coordinates are known. Two points give a similarity (scale,
// rotation, offset: a scan that lies askew traces straight), three or more
// an affine map by least squares (a scan stretched unevenly too), two
// points and their distance a change of scale alone.
#pragma once

#include <vector>

namespace einpassung {

struct Punkt {
  double x = 0, y = 0;
};

// x' = a x + b y + c, y' = d x + e y + f.
struct Affin {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};

Punkt anwenden(const Affin& m, Punkt p);
// The inverse; false (and m unchanged in *out) when m maps onto a line.
bool umkehren(const Affin& m, Affin* out);
// m after n: first n, then m.
Affin verketten(const Affin& m, const Affin& n);
// Whether m is usable as an image's placement: finite, not flat.
bool brauchbar(const Affin& m);

// A reference point: where it lies in the image, and where it belongs.
struct Passpunkt {
  Punkt bild, ziel;
};

// The similarity that maps the two image points onto their targets; false
// when the two image points or the two targets coincide.
bool aehnlich(const Passpunkt& p, const Passpunkt& q, Affin* out);
// The affine map of least squares for three or more points, and the
// largest distance between a target and where the map puts its image
// point; false when the image points lie on a line (or coincide).
bool affin(const std::vector<Passpunkt>& punkte, Affin* out, double* groesster_rest);
// The map that scales m about the image point p by the factor that makes
// the distance between the images of p and q equal `abstand` (p stays where
// m put it); false when p and q coincide under m or abstand is not above 0.
bool massstab(const Affin& m, Punkt p, Punkt q, double abstand, Affin* out);

}  // namespace einpassung
