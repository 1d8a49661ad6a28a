/*
 * Supplies the colour for a shadow that has none, leaving the field itself unset.
 */
#include <platform/graphics/Shadow.h>

namespace ns {

ColorRef Shadow::effectiveColor() const
{
    return color ? color : Color::calibratedWhite(0, 1.0 / 3);
}

}
