/*
 * Reads displays' EDID blocks from the X server and decodes them. readEdids() collects the raw
 * bytes by monitor name, and parseEdid() turns one such block into ids and a product name. The two
 * share no state, so parsing needs no X connection.
 */
#include <platform/qt/Edid.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <vector>

namespace ns::qt {

namespace {

constexpr std::array<std::uint8_t, 8> kHeader = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorSize = 18;
constexpr std::uint8_t kProductNameTag = 0xFC;
// The localisation under which the name is kept: EDID text has none of its own.
constexpr const char* kNameLocalisation = "en_US";

std::string productName(std::span<const std::uint8_t> edid)
{
    // The descriptors start at 54, 72, 90 and 108; the next, at 126, would end at 144, past the
    // base block. The caller has checked that 128 bytes are there.
    for (std::size_t offset = kFirstDescriptor; offset + kDescriptorSize <= kBlockSize; offset += kDescriptorSize) {
        auto d = edid.subspan(offset, kDescriptorSize);
        // Display descriptors (not timings) start with three zero bytes, then the tag.
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != kProductNameTag)
            continue;
        std::string name;
        // The text starts at byte 5 and ends at a line feed or after 13 characters; bytes outside
        // printable ASCII are dropped.
        for (std::size_t i = 5; i < kDescriptorSize && d[i] != 0x0A; ++i) {
            if (d[i] >= 0x20 && d[i] < 0x7F)
                name += static_cast<char>(d[i]);
        }
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        return name;
    }
    return {};
}

}

DisplayInfo parseEdid(std::span<const std::uint8_t> edid)
{
    DisplayInfo info;
    if (edid.size() < kBlockSize || !std::equal(kHeader.begin(), kHeader.end(), edid.begin()))
        return info;
    info.vendorID = (edid[8] << 8) | edid[9];
    // Low byte first: 0x34, 0x12 gives 0x1234.
    info.productID = edid[10] | (edid[11] << 8);
    if (auto name = productName(edid); !name.empty())
        info.productNames.emplace_back(kNameLocalisation, std::move(name));
    return info;
}

std::map<std::string, std::vector<std::uint8_t>> readEdids(Display* display)
{
    std::map<std::string, std::vector<std::uint8_t>> result;
    if (!display)
        return result;
    // Looked up without creating it: if the atom does not exist, no output can have the property.
    Atom edidAtom = XInternAtom(display, "EDID", True);
    if (edidAtom == None)
        return result;

    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!monitors)
        return result;
    // One round trip for all the names.
    std::vector<Atom> atoms;
    for (int i = 0; i < count; ++i)
        atoms.push_back(monitors[i].name);
    std::vector<char*> names(atoms.size(), nullptr);
    // On failure some names may still have been filled in, so the loop below is skipped but the
    // freeing is not.
    bool named = count > 0 && XGetAtomNames(display, atoms.data(), count, names.data());
    for (int i = 0; named && i < count; ++i) {
        if (!names[i] || monitors[i].noutput < 1)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // 128 longs: room for the base block and three extension blocks.
        int status = XRRGetOutputProperty(display, monitors[i].outputs[0], edidAtom, 0, 128, False, False, AnyPropertyType,
            &type, &format, &items, &remaining, &data);
        // With format 8 the item count is a count of bytes.
        if (status == Success && data && format == 8)
            result[names[i]].assign(data, data + items);
        if (data)
            XFree(data);
    }
    for (char* name : names) {
        if (name)
            XFree(name);
    }
    XRRFreeMonitors(monitors);
    return result;
}

}
