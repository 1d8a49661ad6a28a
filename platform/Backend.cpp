#include <platform/Backend.h>
#include <platform/Clock.h>

namespace ns {

namespace {

std::unique_ptr<Backend>& currentBackend()
{
    static std::unique_ptr<Backend> backend = std::make_unique<HeadlessBackend>();
    return backend;
}

}

Backend::~Backend() = default;

Backend& Backend::current()
{
    return *currentBackend();
}

void Backend::install(std::unique_ptr<Backend> backend)
{
    if (backend)
        currentBackend() = std::move(backend);
}

HeadlessBackend::HeadlessBackend()
{
    // One ordinary screen until a test says otherwise.
    m_screens.push_back({ makeRect(0, 0, 1920, 1080), 1, { 0x9C7C, 0x0610, { { "en_US", "Headless Display" } } } });
}

HeadlessBackend* HeadlessBackend::active()
{
    return dynamic_cast<HeadlessBackend*>(&Backend::current());
}

void HeadlessBackend::waitForEvents(std::optional<Date> deadline)
{
    Clock::current().waitUntil(deadline);
}

}
