#pragma once

#include <platform/foundation/RunLoop.h>

#include <QSocketNotifier>

#include <unistd.h>

#include <functional>
#include <string>

namespace dw::desktop {

// A probe's commands: one a line on standard input, each run as ns work from the main queue, as
// the program's own reactions would be. At the end of the input `endOfInput` runs the same way.
class ProbeInput {
public:
    ProbeInput(std::function<void(const std::string&)> perform, std::function<void()> endOfInput)
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
        , m_perform(std::move(perform))
        , m_endOfInput(std::move(endOfInput))
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { read(); });
    }

private:
    void read()
    {
        char buffer[512];
        ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            m_notifier.setEnabled(false);
            ns::RunLoop::main().async(m_endOfInput);
            return;
        }
        m_pending.append(buffer, static_cast<std::size_t>(count));
        for (auto end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            ns::RunLoop::main().async([perform = m_perform, line] { perform(line); });
        }
    }

    QSocketNotifier m_notifier;
    std::function<void(const std::string&)> m_perform;
    std::function<void()> m_endOfInput;
    std::string m_pending;
};

}
