#pragma once

#include <platform/foundation/Object.h>

namespace ns {

// The layer of a layer-backed view: what it keeps beyond the view is its corner radius. A layer can
// be taken from a view and given back.
class Layer final : public Object {
    NS_OBJECT(Layer, Object)
public:
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

private:
    double m_cornerRadius = 0;
};

}
