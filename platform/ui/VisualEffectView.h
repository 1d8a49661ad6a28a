#pragma once

#include <platform/ui/View.h>

namespace ns {

enum class VisualEffectMaterial : int {
    AppearanceBased = 0,
    Light = 1,
    Dark = 2,
};

enum class VisualEffectBlendingMode : int {
    BehindWindow = 0,
    WithinWindow = 1,
};

enum class VisualEffectState : int {
    FollowsWindowActiveState = 0,
    Active = 1,
    Inactive = 2,
};

// A translucent backdrop. There is no blur of what lies behind here: the view draws a plain
// translucent fill in its material's colour, whatever the blending mode and state.
class VisualEffectView : public View {
    NS_MAKEABLE_OBJECT(VisualEffectView, View)
public:
    VisualEffectView() = default;
    explicit VisualEffectView(Rect frame) : View(frame) { }

    VisualEffectMaterial material() const { return m_material; }
    void setMaterial(VisualEffectMaterial);
    VisualEffectBlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(VisualEffectBlendingMode mode) { m_blendingMode = mode; }
    VisualEffectState state() const { return m_state; }
    void setState(VisualEffectState state) { m_state = state; }

    void drawRect(Rect dirtyRect) override;

private:
    VisualEffectMaterial m_material = VisualEffectMaterial::AppearanceBased;
    VisualEffectBlendingMode m_blendingMode = VisualEffectBlendingMode::BehindWindow;
    VisualEffectState m_state = VisualEffectState::FollowsWindowActiveState;
};

}
