#pragma once

#include <optional>
#include <string_view>

// The product's outside addresses, fixed when the program is built. Every opener of a web page of
// the product reads it here.
struct NVLinkTable {
    // The product's identifier in its store.
    std::string_view appStoreID;
    // Not used by anything: none, which is not the same as empty text.
    std::optional<std::string_view> reserved;
    std::string_view supportURL;
    std::string_view socialURL;
    std::string_view microblogURL;
    std::string_view websiteURL;

    static const NVLinkTable& links();
};

inline const NVLinkTable& NVLinkTable::links()
{
    static constexpr NVLinkTable table {
        "0000000000",
        std::nullopt,
        "https://duskwarden.example/support",
        "https://duskwarden.example/community",
        "https://duskwarden.example/news",
        "https://duskwarden.example/",
    };
    return table;
}
