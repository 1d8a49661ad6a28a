#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;

namespace ns::qt {

// An output as the compositor describes it.
struct WaylandOutput {
    std::string name;        // "DP-1"; empty from a compositor too old to say
    std::string make;
    std::string model;
    std::optional<QRect> logicalGeometry; // where the compositor lays it out, when it says
};

// Where an overlay goes: the screen that Qt reports under the panel.
struct OverlayTarget {
    std::string screenName;
    QRect screenGeometry;
    friend bool operator==(const OverlayTarget&, const OverlayTarget&) = default;
};

// The tint's overlays as surfaces of a compositor's layer shell, on a Wayland connection of our
// own (Qt keeps its own platform for the windows): one surface on the overlay layer per panel,
// anchored to every edge of its output, no keyboard, an empty input region, no exclusive zone.
// Its content is one premultiplied ARGB pixel that the compositor scales to the output: each
// overlay keeps the 256 opacity levels of its colour in a 1 KiB shared pool, so a step of a fade is
// one attach and one commit, and an idle overlay asks for nothing (no frame callbacks).
class LayerShellOverlays final {
public:
    // Connects to the compositor named by $WAYLAND_DISPLAY. None, with the reason in `whyNot` (words
    // that follow the compositor's name), when it cannot be reached or lacks what the overlays need.
    static std::unique_ptr<LayerShellOverlays> connect(std::string* whyNot);
    ~LayerShellOverlays();
    LayerShellOverlays(const LayerShellOverlays&) = delete;
    LayerShellOverlays& operator=(const LayerShellOverlays&) = delete;

    // Called once the connection has gone (the compositor ended or broke it).
    void setLostHandler(std::function<void()> handler) { m_lost = std::move(handler); }

    // A panel's state. `opacity` 0...1 becomes the nearest of the 256 levels; only a new level
    // (or colour) is committed. Requests wait in the connection's buffer until flush().
    void apply(std::uint64_t panel, bool shown, const OverlayTarget&, const QColor&, double opacity);
    void remove(std::uint64_t panel);
    // Sends what waits (at the end of each run-loop turn).
    void flush();

    // The outputs, in the order the compositor announced them.
    std::vector<WaylandOutput> outputs() const;
    // The output that a screen of Qt's stands for: the same name, else the same logical place.
    const WaylandOutput* outputFor(const OverlayTarget&) const;

    // The panels that are on screen now (configured and showing a level).
    std::size_t visibleCount() const;

    struct Globals;
    struct Output;
    struct Palette;
    struct Surface;

private:
    explicit LayerShellOverlays(wl_display*);
    bool bindGlobals(std::string* whyNot);
    void describeLogically(Output&);
    void dispatch();
    void connectionLost();
    void outputsChanged();
    void update(Surface&);
    Output* findOutput(const OverlayTarget&) const;

    wl_display* m_display;
    std::unique_ptr<Globals> m_globals;
    std::vector<std::unique_ptr<Output>> m_outputs;
    std::map<std::uint64_t, std::unique_ptr<Surface>> m_surfaces;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    std::function<void()> m_lost;
    bool m_isLost = false;

    friend struct Callbacks;
};

}
