#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Geometry.h>

namespace ns {

// A shadow cast by what is drawn while it is set: offset in the context's base coordinates (y up,
// so a negative height falls below), blurred by the radius. A value: setting it copies it.
struct Shadow {
    Size offset;
    double blurRadius = 0;
    // Black at one third opacity when none is given, as the platform's shadows are.
    ColorRef color;

    ColorRef effectiveColor() const;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

}
