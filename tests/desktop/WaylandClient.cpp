// A native Wayland client for the desktop tests on Wayland compositors.
//   dw-wayland-client window [fullscreen]   a white window that prints "mapped" once shown and
//                                          "click N" at each press of a button in it
//   dw-wayland-client pointer              a virtual pointer: prints "ready", then at each line
//                                          "click X Y COUNT" on its input clicks COUNT times at X,Y
//                                          of the layout (WIDTHxHEIGHT from $DW_LAYOUT) and
//                                          prints "done"
//   dw-wayland-client outputs              one line per output: NAME MAKE MODEL X Y WIDTH HEIGHT
#include <wayland-client.h>
#include <wayland/viewporter.h>
#include <wayland/virtual-pointer.h>
#include <wayland/xdg-output-unstable-v1.h>
#include <wayland/xdg-shell.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// One screen as the compositor reports it. Name, make and model come from wl_output; position and
// size come from xdg-output and stay 0 when the compositor lacks that protocol.
struct Output {
    wl_output* output = nullptr;
    std::string name, make, model;
    int x = 0, y = 0, width = 0, height = 0;
};

// The state shared by the three commands, handed to the listeners as their data pointer. A global
// the compositor doesn't announce stays null, so each command checks for the ones it can't do
// without before using them.
struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    wp_viewporter* viewporter = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    // Held by pointer, so an Output's address, which its listeners keep, stays good when another
    // output arrives and the vector grows.
    std::vector<std::unique_ptr<Output>> outputs;

    // From here on, used by the window command alone.
    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;
    wl_buffer* white = nullptr;
    bool mapped = false;
    int clicks = 0;
    wl_pointer* pointer = nullptr;
};

// Called once per global the compositor announces. The version passed to bind fixes which events
// may arrive later, so it has to match what the listeners below handle. Only the first seat is
// kept.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto& c = *static_cast<Client*>(data);
    if (!std::strcmp(interface, wl_compositor_interface.name))
        c.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        c.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (!std::strcmp(interface, wl_seat_interface.name) && !c.seat)
        c.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!std::strcmp(interface, xdg_wm_base_interface.name))
        c.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (!std::strcmp(interface, wp_viewporter_interface.name))
        c.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    else if (!std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        c.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name))
        c.xdgOutputs = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
    else if (!std::strcmp(interface, wl_output_interface.name)) {
        auto output = std::make_unique<Output>();
        // Version 4 is where wl_output gains its name and description events. An older compositor
        // gets its own lower version, since binding above the announced one is a protocol error;
        // the name then stays empty.
        output->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
        c.outputs.push_back(std::move(output));
    }
}
void globalRemove(void*, wl_registry*, std::uint32_t) { }
const wl_registry_listener registryListener { global, globalRemove };

// A client that leaves pings unanswered may be treated as hung by the compositor.
void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener { ping };

// Ends each configure sequence. The size from toplevelConfigure has arrived by then, and the
// commit here applies it together with the buffer. The acknowledgement must come before that
// commit, and no buffer may be attached before the first configure.
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto& c = *static_cast<Client*>(data);
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(c.surface, c.white, 0, 0);
    // Surface damage is clipped to the surface, so the largest extent covers it at whatever size
    // the viewport has just been given.
    wl_surface_damage(c.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(c.surface);
    // Configures come again on resizing or a change of state, but the line is printed only for the
    // first.
    if (!c.mapped) {
        c.mapped = true;
        std::printf("mapped\n");
        // Output to a pipe is buffered in blocks; without the flush a waiting reader would not see
        // the line.
        std::fflush(stdout);
    }
}
const xdg_surface_listener surfaceListener { surfaceConfigure };

void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    auto& c = *static_cast<Client*>(data);
    // The viewport stretches the single white pixel to the window's size, so no new buffer is
    // needed on resizing. A 0 leaves that dimension to the client: 0x0 gives 640x480, and 1280x800
    // is taken as it is.
    wp_viewport_set_destination(c.viewport, width > 0 ? width : 640, height > 0 ? height : 480);
}
void toplevelClose(void*, xdg_toplevel*) { std::exit(0); }
const xdg_toplevel_listener toplevelListener { toplevelConfigure, toplevelClose };

void enter(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) { }
void leave(void*, wl_pointer*, std::uint32_t, wl_surface*) { }
void motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) { }
// Counts presses of whichever button and ignores releases, so a double click prints "click 1" and
// "click 2". The count runs on for the life of the window.
void button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    auto& c = *static_cast<Client*>(data);
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        std::printf("click %d\n", ++c.clicks);
        std::fflush(stdout);
    }
}
void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { }
// The seat is bound at version 1 and its pointer inherits that, so these five events are all that
// can arrive. A higher version would need more handlers, as libwayland aborts on an event whose
// handler is null.
const wl_pointer_listener pointerListener { enter, leave, motion, button, axis };

// A seat has a pointer only once some device (here the virtual pointer) gives it one.
void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    auto& c = *static_cast<Client*>(data);
    // This event repeats whenever the seat's devices change. Taking a second pointer would report
    // each press twice.
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !c.pointer) {
        c.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c.pointer, &pointerListener, &c);
    }
}
void seatName(void*, wl_seat*, const char*) { }
const wl_seat_listener seatListener { capabilities, seatName };

void geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char* make, const char* model, std::int32_t)
{
    auto& o = *static_cast<Output*>(data);
    // The strings belong to the event and last only for this call, so they are copied.
    o.make = make;
    o.model = model;
}
void mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) { }
void done(void*, wl_output*) { }
void scale(void*, wl_output*, std::int32_t) { }
void name(void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name; }
void description(void*, wl_output*, const char*) { }
const wl_output_listener outputListener { geometry, mode, done, scale, name, description };

void position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
{
    static_cast<Output*>(data)->x = x;
    static_cast<Output*>(data)->y = y;
}
// The size in layout coordinates, after scaling: a 2560x1600 mode at scale 2 gives 1280x800. That
// is why the pixel size in the mode event is ignored.
void size(void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h)
{
    static_cast<Output*>(data)->width = w;
    static_cast<Output*>(data)->height = h;
}
void xdgDone(void*, zxdg_output_v1*) { }
void xdgName(void*, zxdg_output_v1*, const char*) { }
void xdgDescription(void*, zxdg_output_v1*, const char*) { }
const zxdg_output_v1_listener xdgOutputListener { position, size, xdgDone, xdgName, xdgDescription };

// Makes a 1x1 buffer in shared memory, 4 bytes with a stride of 4. Returns null if the memory
// can't be had.
wl_buffer* whitePixel(wl_shm* shm)
{
    int fd = memfd_create("white", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 4) < 0)
        return nullptr;
    auto* pixel = static_cast<std::uint32_t*>(mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    *pixel = 0xFFFFFFFF;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, 4);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was queued, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Shows the window and serves its events until the connection fails, or until toplevelClose ends
// the process. Returns 2 if a required global is absent; the seat is optional, and without one no
// clicks are reported.
int window(Client& c, bool fullscreen)
{
    if (!c.compositor || !c.shm || !c.shell || !c.viewporter) {
        std::fprintf(stderr, "the compositor lacks what a window needs\n");
        return 2;
    }
    xdg_wm_base_add_listener(c.shell, &shellListener, &c);
    if (c.seat)
        wl_seat_add_listener(c.seat, &seatListener, &c);
    c.white = whitePixel(c.shm);
    c.surface = wl_compositor_create_surface(c.compositor);
    c.viewport = wp_viewporter_get_viewport(c.viewporter, c.surface);
    auto* xdgSurface = xdg_wm_base_get_xdg_surface(c.shell, c.surface);
    xdg_surface_add_listener(xdgSurface, &surfaceListener, &c);
    auto* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &c);
    xdg_toplevel_set_title(toplevel, "white");
    if (fullscreen)
        xdg_toplevel_set_fullscreen(toplevel, nullptr);
    // This first commit carries no buffer. It asks for the initial configure, and surfaceConfigure
    // then attaches the pixel.
    wl_surface_commit(c.surface);
    while (wl_display_dispatch(c.display) >= 0) { }
    return 0;
}

// NOTE: the pointer lives as long as this process: a seat gains its pointer only once a device
// exists, and a window binds its own pointer only then, so the pointer must come first.
int pointer(Client& c)
{
    if (!c.pointers) {
        std::fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 2;
    }
    // The layout's size, kept at these defaults where DW_LAYOUT is unset or doesn't parse.
    int width = 1280, height = 800;
    if (const char* layout = std::getenv("DW_LAYOUT"))
        std::sscanf(layout, "%dx%d", &width, &height);
    auto* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointers, c.seat);
    // Once this returns the compositor has handled the creation, so "ready" means the device
    // exists.
    wl_display_roundtrip(c.display);
    std::printf("ready\n");
    std::fflush(stdout);
    // Event times need only rise, so a counter serves: a line with COUNT 2 uses six, two for the
    // moves and four for the buttons.
    std::uint32_t time = 1;
    // The position is sent as a fraction of the layout: 640,400 in 1280x800 is its middle.
    // Coordinates go out unsigned, so x must not drop below 0; hence the sidestep at x 0 goes to
    // 1.
    auto moveTo = [&](int x, int y) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, time++, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        zwlr_virtual_pointer_v1_frame(pointer);
    };
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        int x = 0, y = 0, count = 0;
        // A line of another form is skipped and gets no "done". A COUNT of 0 moves the pointer
        // without clicking and is answered.
        if (std::sscanf(line, "click %d %d %d", &x, &y, &count) != 3)
            continue;
        // Off and back on: the surface beneath is entered afresh, whatever changed meanwhile.
        moveTo(x > 0 ? x - 1 : x + 1, y);
        moveTo(x, y);
        for (int i = 0; i < count; ++i) {
            constexpr std::uint32_t kLeftButton = 0x110;
            zwlr_virtual_pointer_v1_button(pointer, time++, kLeftButton, 1);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, time++, kLeftButton, 0);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        // Waits until the compositor has taken in all the requests, so "done" is not printed while
        // clicks still sit in the buffer.
        wl_display_roundtrip(c.display);
        std::printf("done\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    // Requests are only queued until a flush; this sends the destruction before the process ends.
    wl_display_roundtrip(c.display);
    return 0;
}

// The listeners go on before the roundtrip that dispatches the events. One roundtrip is enough,
// because the compositor sends each output's details in answer to the requests queued ahead of the
// sync.
int outputs(Client& c)
{
    for (auto& output : c.outputs) {
        auto* o = output.get();
        wl_output_add_listener(o->output, &outputListener, o);
        if (c.xdgOutputs)
            zxdg_output_v1_add_listener(zxdg_output_manager_v1_get_xdg_output(c.xdgOutputs, o->output), &xdgOutputListener, o);
    }
    wl_display_roundtrip(c.display);
    for (auto& o : c.outputs)
        std::printf("%s %s %s %d %d %d %d\n", o->name.c_str(), o->make.c_str(), o->model.c_str(), o->x, o->y, o->width, o->height);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    // Lives on this stack frame, which outlasts every dispatch, so the listeners may keep its
    // address.
    Client c;
    c.display = wl_display_connect(nullptr);
    if (!c.display) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 2;
    }
    wl_registry_add_listener(wl_display_get_registry(c.display), &registryListener, &c);
    // Collects the globals announced so far; the commands below rely on the client being filled in
    // by then.
    wl_display_roundtrip(c.display);
    std::string command = argv[1];
    if (command == "window")
        return window(c, argc > 2 && std::string(argv[2]) == "fullscreen");
    if (command == "pointer")
        return pointer(c);
    if (command == "outputs")
        return outputs(c);
    return 2;
}
