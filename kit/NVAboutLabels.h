#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace ns {
class TextField;
}

// What the kit's About page and the application's About module both show and do: the name and
// "Version %@" from the main bundle, the year in place of every "CURRENT_YEAR" of the copyright
// line, and a link opened in the default browser. Absent labels are left alone.
void nv_fillAboutNameAndVersion(const std::shared_ptr<ns::TextField>& name, const std::shared_ptr<ns::TextField>& version);
void nv_fillAboutCopyright(const std::shared_ptr<ns::TextField>& copyright, std::int64_t year);
std::int64_t nv_currentYear();
void nv_openAboutLink(std::string_view address);
