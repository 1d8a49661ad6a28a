/*
 * Builds Screen objects and display information from the backend's current records, asked for anew
 * on each call, so two calls of screens() give distinct objects.
 */
#include <platform/foundation/Screen.h>

namespace ns {

std::vector<std::shared_ptr<Screen>> Screen::screens()
{
    std::vector<std::shared_ptr<Screen>> result;
    for (auto& record : SystemBackend::current().screens())
        result.push_back(std::make_shared<Screen>(std::move(record)));
    return result;
}

std::shared_ptr<Screen> Screen::mainScreen()
{
    auto all = screens();
    return all.empty() ? nullptr : all.front();
}

Dictionary Screen::deviceDescription() const
{
    Dictionary description;
    if (m_record.displayNumber)
        description[ScreenNumberKey] = Value(static_cast<std::int64_t>(*m_record.displayNumber));
    return description;
}

DisplayInfoDictionary displayInfoDictionary(std::uint32_t displayNumber, unsigned options)
{
    for (const auto& record : SystemBackend::current().screens()) {
        // A record without a display number matches no argument, not even 0.
        if (record.displayNumber != displayNumber)
            continue;
        DisplayInfoDictionary info { record.info.productID, record.info.vendorID, record.info.productNames };
        // The first name in the list is the one kept as preferred; an empty list stays empty.
        if ((options & DisplayOnlyPreferredName) && info.productNames->size() > 1)
            info.productNames->resize(1);
        return info;
    }
    return {};
}

}
