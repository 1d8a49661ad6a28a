/*
 * Covers Wayland outputs with a click-through tint, one layer-shell surface per panel, over a
 * connection of its own. connect() binds the compositor's globals and learns the outputs; apply()
 * records what a panel should show, and update() brings its surface there step by step. Progress
 * comes from events: an output becoming ready, the compositor's configure or a released buffer
 * calls back through Callbacks, which may run update() again. Socket notifiers drive reading and
 * delayed writing, and once m_isLost is set no more is drawn or sent.
 */
#include <platform/qt/wayland/LayerShellOverlays.h>

#include <platform/qt/OverlayWindow.h>

#include <QSocketNotifier>

#include <wayland-client.h>
#include <wayland/layer-shell.h>
#include <wayland/viewporter.h>
#include <wayland/xdg-output-unstable-v1.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace ns::qt {

namespace {

constexpr std::uint32_t kOverlayLayer = 3;
constexpr std::uint32_t kAllEdges = 1 | 2 | 4 | 8;
constexpr const char* kNamespace = "dusk-warden";
// Opacity is rounded to one of these steps. Each takes one 4-byte pixel, so a palette needs 1024
// bytes.
constexpr int kLevels = 256;


}

// What the registry offered, null where the compositor lacks it. bindGlobals() refuses to go on
// without the first four interfaces; xdgOutputs may stay null.
struct LayerShellOverlays::Globals {
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wp_viewporter* viewporter = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    // The version actually bound, which decides how the destructor may let the layer shell go.
    std::uint32_t layerShellVersion = 0;
};

// One monitor as the compositor describes it. Listeners and surfaces hold its address, so it lives
// behind a unique_ptr and does not move when m_outputs grows.
struct LayerShellOverlays::Output {
    LayerShellOverlays* owner = nullptr;
    // The registry's number for this output, the one thing globalRemove() is given to find it by.
    std::uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    WaylandOutput description;
    // Gathers position and size as they arrive; outputDone() copies it into the description once
    // both are there.
    QRect logical;
    bool hasLogicalPosition = false;
    bool hasLogicalSize = false;
    // Set by the first done event. Until then outputs() and findOutput() pass over this output, as
    // its description may be half filled.
    bool ready = false;

    ~Output()
    {
        if (xdgOutput)
            zxdg_output_v1_destroy(xdgOutput);
        if (output) {
            // The release request exists only from a certain version of wl_output; an older one
            // can only be dropped on our side.
            if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(output);
            else
                wl_output_destroy(output);
        }
    }
};

// The 256 levels of one colour in one shared-memory pool, each a 1x1 buffer made when first shown.
// NOTE: a buffer the compositor still reads from is destroyed only once it has given it back: a
// retired palette (the colour changed) goes when its last buffer is released.
struct LayerShellOverlays::Palette {
    QColor color;
    wl_shm_pool* pool = nullptr;
    // mmap() reports failure with MAP_FAILED, not null, so that value also means there is nothing
    // to unmap.
    void* memory = MAP_FAILED;
    std::array<wl_buffer*, kLevels> buffers {};
    // True from the commit of a level's buffer until the compositor releases it.
    std::array<bool, kLevels> busy {};
    bool retired = false;

    bool anyBusy() const { return std::ranges::any_of(busy, [](bool b) { return b; }); }

    ~Palette()
    {
        for (auto* buffer : buffers) {
            if (buffer)
                wl_buffer_destroy(buffer);
        }
        if (pool)
            wl_shm_pool_destroy(pool);
        if (memory != MAP_FAILED)
            munmap(memory, kLevels * 4);
    }
};

// One panel's tint. The fields up to level say what is wanted; those after them are the protocol
// objects and what was last committed. The wanted part survives destroySurface(), so update() can
// build the surface again on another output.
struct LayerShellOverlays::Surface {
    LayerShellOverlays* owner = nullptr;
    std::uint64_t panel = 0;
    bool shown = false;
    OverlayTarget target;
    QColor color;
    int level = 0;

    Output* output = nullptr;
    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    // The layer shell allows no buffer on a surface before its first configure is acknowledged;
    // update() waits for this flag.
    bool configured = false;
    // The level on screen, or -1 while no buffer has been committed; visibleCount() and
    // configure() tell by it whether anything is shown.
    int committedLevel = -1;
    wl_buffer* committedBuffer = nullptr;
    std::vector<std::unique_ptr<Palette>> palettes; // the current one last

    // The layer surface and viewport depend on the wl_surface and go before it. Palettes stay,
    // since the compositor may still hold their buffers and the next surface can use them again.
    void destroySurface()
    {
        if (layerSurface)
            zwlr_layer_surface_v1_destroy(layerSurface);
        if (viewport)
            wp_viewport_destroy(viewport);
        if (surface)
            wl_surface_destroy(surface);
        layerSurface = nullptr;
        viewport = nullptr;
        surface = nullptr;
        output = nullptr;
        configured = false;
        committedLevel = -1;
        committedBuffer = nullptr;
    }

    ~Surface() { destroySurface(); }
};

// The C callbacks libwayland calls. `data` is what was given with the listener: the
// LayerShellOverlays for the registry, the Output for both output objects, the Surface for layer
// surfaces and buffers.
struct Callbacks {
    using Self = LayerShellOverlays;

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
    {
        auto* self = static_cast<Self*>(data);
        auto& g = *self->m_globals;
        // Asking for a version above the advertised one is a protocol error, and one above
        // `highest` could bring events the listeners have no entry for. An output advertised at 2
        // is bound at 2, one advertised at 5 at 4.
        auto bind = [&](const wl_interface* which, std::uint32_t highest) {
            return wl_registry_bind(registry, name, which, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !g.compositor) {
            g.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !g.shm) {
            g.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !g.viewporter) {
            g.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !g.layerShell) {
            g.layerShellVersion = std::min<std::uint32_t>(version, 3);
            g.layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !g.xdgOutputs) {
            g.xdgOutputs = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
            // Globals come in no fixed order: outputs announced before the manager are described
            // here, later ones as they are bound.
            for (auto& output : self->m_outputs)
                self->describeLogically(*output);
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<Self::Output>();
            output->owner = self;
            output->globalName = name;
            output->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
            wl_output_add_listener(output->output, &outputListener, output.get());
            if (g.xdgOutputs)
                self->describeLogically(*output);
            self->m_outputs.push_back(std::move(output));
        }
    }

    static void globalRemove(void* data, wl_registry*, std::uint32_t name)
    {
        auto* self = static_cast<Self*>(data);
        auto it = std::ranges::find_if(self->m_outputs, [name](const auto& output) { return output->globalName == name; });
        if (it == self->m_outputs.end())
            return;
        // Surfaces point at the output, so they are taken down before it is erased.
        // outputsChanged() then looks for another output that matches their targets.
        for (auto& [panel, surface] : self->m_surfaces) {
            if (surface->output == it->get())
                surface->destroySurface();
        }
        self->m_outputs.erase(it);
        self->outputsChanged();
    }

    static void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
        const char* make, const char* model, std::int32_t)
    {
        auto* output = static_cast<Self::Output*>(data);
        output->description.make = make ? make : "";
        output->description.model = model ? model : "";
    }
    static void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) { }
    static void outputDone(void* data, wl_output*)
    {
        auto* output = static_cast<Self::Output*>(data);
        output->ready = true;
        if (output->hasLogicalPosition && output->hasLogicalSize)
            output->description.logicalGeometry = output->logical;
        // A panel whose target had no ready output may find it now.
        output->owner->outputsChanged();
    }
    static void outputScale(void*, wl_output*, std::int32_t) { }
    static void outputName(void* data, wl_output*, const char* name)
    {
        static_cast<Self::Output*>(data)->description.name = name ? name : "";
    }
    static void outputDescription(void*, wl_output*, const char*) { }

    static void xdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
    {
        auto* output = static_cast<Self::Output*>(data);
        output->logical.moveTo(x, y);
        output->hasLogicalPosition = true;
    }
    static void xdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
    {
        auto* output = static_cast<Self::Output*>(data);
        output->logical.setSize({ width, height });
        output->hasLogicalSize = true;
    }
    static void xdgDone(void* data, zxdg_output_v1* xdgOutput)
    {
        // Since version 3 the output's own done event ends each description.
        if (zxdg_output_v1_get_version(xdgOutput) < 3)
            outputDone(data, nullptr);
    }
    static void xdgName(void* data, zxdg_output_v1*, const char* name)
    {
        auto* output = static_cast<Self::Output*>(data);
        // Outputs bound below version 4 send no name of their own, so this one fills the gap;
        // outputName() overwrites it when it does come.
        if (output->description.name.empty() && name)
            output->description.name = name;
    }
    static void xdgDescription(void*, zxdg_output_v1*, const char*) { }

    static void configure(void* data, zwlr_layer_surface_v1* layerSurface, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
    {
        auto* surface = static_cast<Self::Surface*>(data);
        // The acknowledgement must come before the commit that answers this configure.
        zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
        // The viewport stretches the 1x1 buffer to this size, so no buffer of the screen's size is
        // needed.
        if (width > 0 && height > 0)
            wp_viewport_set_destination(surface->viewport, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
        surface->configured = true;
        // A later configure only changes the size: the attached buffer stays and a commit is
        // enough. At the first one there is no buffer yet, and update() attaches it.
        if (surface->committedLevel >= 0)
            wl_surface_commit(surface->surface);
        else
            surface->owner->update(*surface);
    }

    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        // The output went (or the compositor took the surface down): made again when a matching
        // output comes.
        static_cast<Self::Surface*>(data)->destroySurface();
    }

    // The listener's data is the surface, so the buffer is searched for in its palettes, which may
    // include retired ones.
    static void release(void* data, wl_buffer* buffer)
    {
        auto* surface = static_cast<Self::Surface*>(data);
        for (auto it = surface->palettes.begin(); it != surface->palettes.end(); ++it) {
            auto& palette = **it;
            auto found = std::ranges::find(palette.buffers, buffer);
            if (found == palette.buffers.end())
                continue;
            palette.busy[static_cast<std::size_t>(found - palette.buffers.begin())] = false;
            // A retired palette stays while its buffer is the last one committed; update() drops
            // it after committing another. Erasing ends the loop, as the iterator is no longer
            // valid.
            if (palette.retired && !palette.anyBusy() && surface->committedBuffer != buffer)
                surface->palettes.erase(it);
            return;
        }
    }

    // libwayland keeps pointers to these tables instead of copying them, so they are static.
    static constexpr wl_registry_listener registryListener { global, globalRemove };
    static constexpr wl_output_listener outputListener { outputGeometry, outputMode, outputDone, outputScale, outputName, outputDescription };
    static constexpr zxdg_output_v1_listener xdgOutputListener { xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription };
    static constexpr zwlr_layer_surface_v1_listener layerSurfaceListener { configure, closed };
    static constexpr wl_buffer_listener bufferListener { release };
};

// Returns null when the tint cannot be drawn this way, with the reason in `whyNot` if given,
// worded to follow the name of the compositor in a sentence.
std::unique_ptr<LayerShellOverlays> LayerShellOverlays::connect(std::string* whyNot)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Checked first because libwayland would otherwise fall back to a default socket name.
    if (!name || !*name) {
        if (whyNot)
            *whyNot = "cannot be reached (WAYLAND_DISPLAY is not set)";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        if (whyNot)
            *whyNot = "cannot be reached at WAYLAND_DISPLAY";
        return nullptr;
    }
    std::unique_ptr<LayerShellOverlays> overlays(new LayerShellOverlays(display));
    if (!overlays->bindGlobals(whyNot))
        return nullptr;
    return overlays;
}

LayerShellOverlays::LayerShellOverlays(wl_display* display)
    : m_display(display)
    , m_globals(std::make_unique<Globals>())
{
}

// On failure the object is left half set up, without notifiers; connect() then destroys it, and
// the destructor copes with null members.
bool LayerShellOverlays::bindGlobals(std::string* whyNot)
{
    m_globals->registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_globals->registry, &Callbacks::registryListener, this);
    // Two round trips: the globals, then what each output says of itself.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        if (whyNot)
            *whyNot = "broke the connection";
        return false;
    }
    auto& g = *m_globals;
    if (!g.layerShell || !g.compositor || !g.shm || !g.viewporter) {
        if (whyNot)
            *whyNot = !g.layerShell ? "offers no layer shell (zwlr_layer_shell_v1) for surfaces above the windows"
                                    : "lacks the shared-memory buffers or the viewporter the tint is drawn with";
        return false;
    }
    int fd = wl_display_get_fd(m_display);
    m_readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_readable.get(), &QSocketNotifier::activated, m_readable.get(), [this] { dispatch(); });
    m_writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // A socket can be written nearly all the time, so this notifier would fire without end;
    // flush() enables it only while data is stuck.
    m_writable->setEnabled(false);
    QObject::connect(m_writable.get(), &QSocketNotifier::activated, m_writable.get(), [this] { flush(); });
    return true;
}

// Goes from dependents to what they depend on: notifiers before the descriptor closes, surfaces
// before outputs, both before the globals, and the connection last.
LayerShellOverlays::~LayerShellOverlays()
{
    m_readable.reset();
    m_writable.reset();
    m_surfaces.clear();
    m_outputs.clear();
    auto& g = *m_globals;
    if (g.layerShell) {
        // The layer shell has a destroy request only since version 3; for an older one just the
        // client's proxy is freed.
        if (g.layerShellVersion >= 3)
            zwlr_layer_shell_v1_destroy(g.layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(g.layerShell));
    }
    if (g.xdgOutputs)
        zxdg_output_manager_v1_destroy(g.xdgOutputs);
    if (g.viewporter)
        wp_viewporter_destroy(g.viewporter);
    if (g.shm)
        wl_shm_destroy(g.shm);
    if (g.compositor)
        wl_compositor_destroy(g.compositor);
    if (g.registry)
        wl_registry_destroy(g.registry);
    // Sends the destroy requests still buffered, which a lost connection could not carry.
    if (!m_isLost)
        wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

// Called both when an output is bound and when the manager is; the first test keeps an output from
// being described twice.
void LayerShellOverlays::describeLogically(Output& output)
{
    if (output.xdgOutput || !m_globals->xdgOutputs)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_globals->xdgOutputs, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &Callbacks::xdgOutputListener, &output);
}

void LayerShellOverlays::dispatch()
{
    if (m_isLost)
        return;
    // NOTE: the descriptor is readable, so this reads without blocking; only our own code reads
    // from this connection, so nothing else can have queued events meanwhile.
    if (wl_display_dispatch(m_display) < 0)
        connectionLost();
}

// Sends what update() and apply() left in libwayland's buffer. Events already queued are handled
// first, without reading the socket, so requests their handlers make go out in the same flush.
void LayerShellOverlays::flush()
{
    if (m_isLost)
        return;
    if (wl_display_dispatch_pending(m_display) < 0)
        return connectionLost();
    int sent = wl_display_flush(m_display);
    if (sent < 0 && errno == EAGAIN) {
        // The socket is full: the rest goes once it can be written again.
        m_writable->setEnabled(true);
        return;
    }
    m_writable->setEnabled(false);
    if (sent < 0 && errno != EAGAIN)
        connectionLost();
}

// Runs once, however many calls fail. The surfaces are kept but update() ignores them from here
// on, and m_lost is called last, when the state is settled.
void LayerShellOverlays::connectionLost()
{
    if (m_isLost)
        return;
    m_isLost = true;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    if (m_lost)
        m_lost();
}

std::vector<WaylandOutput> LayerShellOverlays::outputs() const
{
    std::vector<WaylandOutput> all;
    for (auto& output : m_outputs) {
        if (output->ready)
            all.push_back(output->description);
    }
    return all;
}

// Names are tried on all outputs before any place is, so a matching name wins over an earlier
// output with the same geometry. Null means the panel waits until outputsChanged().
LayerShellOverlays::Output* LayerShellOverlays::findOutput(const OverlayTarget& target) const
{
    for (auto& output : m_outputs) {
        if (output->ready && !output->description.name.empty() && output->description.name == target.screenName)
            return output.get();
    }
    // Qt on XWayland names its screens after XWayland's own outputs: the place tells.
    for (auto& output : m_outputs) {
        if (output->ready && output->description.logicalGeometry == target.screenGeometry)
            return output.get();
    }
    return nullptr;
}

// The pointer leads into the Output itself and is valid only until that output is removed.
const WaylandOutput* LayerShellOverlays::outputFor(const OverlayTarget& target) const
{
    auto* output = findOutput(target);
    return output ? &output->description : nullptr;
}

// Counts surfaces with a buffer committed, so a tint at level 0 counts though it is fully
// transparent.
std::size_t LayerShellOverlays::visibleCount() const
{
    return static_cast<std::size_t>(std::ranges::count_if(m_surfaces, [](const auto& entry) { return entry.second->committedLevel >= 0; }));
}

void LayerShellOverlays::apply(std::uint64_t panel, bool shown, const OverlayTarget& target, const QColor& color, double opacity)
{
    auto& slot = m_surfaces[panel];
    if (!slot) {
        slot = std::make_unique<Surface>();
        slot->owner = this;
        slot->panel = panel;
    }
    auto& surface = *slot;
    // A layer surface is bound to its output when made, so a new target needs a new surface.
    // Hiding also takes it down instead of showing level 0.
    if (surface.surface && (!shown || !(surface.target == target)))
        surface.destroySurface();
    surface.shown = shown;
    surface.target = target;
    surface.color = color;
    // Opacity 0.5 gives 127.5, rounded to level 128; values outside 0 to 1 are clamped, so the
    // level is always a valid index.
    surface.level = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * (kLevels - 1)));
    update(surface);
}

void LayerShellOverlays::remove(std::uint64_t panel)
{
    m_surfaces.erase(panel);
}

void LayerShellOverlays::outputsChanged()
{
    for (auto& [panel, surface] : m_surfaces) {
        if (surface->shown && !surface->surface)
            update(*surface);
    }
}

// Takes the surface as far as it can go now and returns: without a surface it makes one and waits
// for configure(), before that it does nothing, and after it a buffer is attached. It can be
// called at any stage, and does nothing when the screen already shows what is wanted.
void LayerShellOverlays::update(Surface& surface)
{
    auto& g = *m_globals;
    if (!surface.shown || m_isLost)
        return;
    if (!surface.surface) {
        Output* output = findOutput(surface.target);
        if (!output)
            return;
        surface.output = output;
        surface.surface = wl_compositor_create_surface(g.compositor);
        // An empty input region: every click goes to the window beneath.
        wl_region* nothing = wl_compositor_create_region(g.compositor);
        wl_surface_set_input_region(surface.surface, nothing);
        wl_region_destroy(nothing);
        surface.viewport = wp_viewporter_get_viewport(g.viewporter, surface.surface);
        surface.layerSurface = zwlr_layer_shell_v1_get_layer_surface(g.layerShell, surface.surface, output->output, kOverlayLayer, kNamespace);
        zwlr_layer_surface_v1_add_listener(surface.layerSurface, &Callbacks::layerSurfaceListener, &surface);
        zwlr_layer_surface_v1_set_anchor(surface.layerSurface, kAllEdges);
        // -1 lets the tint reach under desktop panels that reserve space, instead of being fitted
        // into what they leave.
        zwlr_layer_surface_v1_set_exclusive_zone(surface.layerSurface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(surface.layerSurface, 0);
        // Zero leaves both sizes to the compositor, which the layer shell permits only with
        // opposite edges anchored, as above.
        zwlr_layer_surface_v1_set_size(surface.layerSurface, 0, 0);
        // The first commit carries no buffer: the compositor answers with the size to fill.
        wl_surface_commit(surface.surface);
        return;
    }
    if (!surface.configured)
        return;

    // A change of opacity alone picks another buffer of the same palette; only a new colour needs
    // new pixels.
    if (surface.palettes.empty() || surface.palettes.back()->color != surface.color) {
        if (!surface.palettes.empty()) {
            auto& old = *surface.palettes.back();
            old.retired = true;
        }
        auto palette = std::make_unique<Palette>();
        palette->color = surface.color;
        // An anonymous file, since the compositor maps the same memory through the descriptor
        // passed with the pool.
        int fd = memfd_create("dusk-warden-tint", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, kLevels * 4) < 0) {
            if (fd >= 0)
                close(fd);
            return;
        }
        palette->memory = mmap(nullptr, kLevels * 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (palette->memory == MAP_FAILED) {
            close(fd);
            return;
        }
        auto* pixels = static_cast<std::uint32_t*>(palette->memory);
        for (int level = 0; level < kLevels; ++level)
            pixels[level] = OverlayWindow::premultiplied(surface.color, level);
        palette->pool = wl_shm_create_pool(g.shm, fd, kLevels * 4);
        // The mapping outlives the descriptor, and libwayland duplicates it for sending, so it can
        // be closed at once.
        close(fd);
        surface.palettes.push_back(std::move(palette));
    }
    auto& palette = *surface.palettes.back();
    // The level alone is not enough: going from red to blue at level 128, the new palette's buffer
    // differs and has to be committed.
    if (surface.committedLevel == surface.level && surface.committedBuffer == palette.buffers[static_cast<std::size_t>(surface.level)] && surface.committedBuffer)
        return;
    auto index = static_cast<std::size_t>(surface.level);
    if (!palette.buffers[index]) {
        // The buffer is a one-pixel window into the pool: level 128 starts at byte 512.
        palette.buffers[index] = wl_shm_pool_create_buffer(palette.pool, static_cast<std::int32_t>(index * 4), 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
        wl_buffer_add_listener(palette.buffers[index], &Callbacks::bufferListener, &surface);
    }
    wl_surface_attach(surface.surface, palette.buffers[index], 0, 0);
    // Buffer damage is counted in buffer pixels, of which there is one. The older request counts
    // in surface units after stretching, so it covers everything.
    if (wl_surface_get_version(surface.surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(surface.surface, 0, 0, 1, 1);
    else
        wl_surface_damage(surface.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface.surface);
    palette.busy[index] = true;
    surface.committedLevel = surface.level;
    surface.committedBuffer = palette.buffers[index];
    // Palettes of earlier colours whose buffers are all back go now.
    std::erase_if(surface.palettes, [&](const auto& p) { return p->retired && !p->anyBusy(); });
}

}
