#include "platform/MonitorProfile.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tavrolin {

std::vector<std::uint8_t> ReadMonitorProfile()
{
    auto* Application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* X11 = Application ? Application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!X11 || !X11->connection())
        return {};
    xcb_connection_t* Connection = X11->connection();
    static const char Name[] = "_ICC_PROFILE";
    xcb_intern_atom_reply_t* Atom =
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 1, std::strlen(Name), Name), nullptr);
    if (!Atom)
        return {};
    const xcb_atom_t Property = Atom->atom;
    std::free(Atom);
    if (Property == XCB_NONE)
        return {};
    const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
    if (!Screen)
        return {};
    std::vector<std::uint8_t> Profile;
    constexpr std::uint32_t ChunkWords = 65536;  // 256 KiB per request
    constexpr std::size_t MaxBytes = 16 << 20;
    for (std::uint32_t Offset = 0;;) {
        xcb_get_property_reply_t* Reply = xcb_get_property_reply(
            Connection,
            xcb_get_property(Connection, 0, Screen->root, Property, XCB_GET_PROPERTY_TYPE_ANY, Offset, ChunkWords),
            nullptr);
        if (!Reply)
            return {};
        const int Length = xcb_get_property_value_length(Reply);
        const auto* Bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(Reply));
        const bool More = Reply->bytes_after > 0;
        if (Reply->format == 8 && Length > 0)
            Profile.insert(Profile.end(), Bytes, Bytes + Length);
        std::free(Reply);
        if (!More || Length <= 0 || Profile.size() > MaxBytes)
            break;
        Offset += std::uint32_t(Length) / 4;
    }
    if (Profile.size() > MaxBytes)
        return {};
    return Profile;
}

}  // namespace tavrolin
