#pragma once

#include <utility>

namespace ns {

// A value that is made on first use and never destroyed. For the few process-wide tables that
// objects released during exit (held by other statics) may still reach from their destructors.
template<class T>
union Immortal {
    T value;
    template<class... Args>
    explicit Immortal(Args&&... args) : value(std::forward<Args>(args)...) { }
    ~Immortal() { }
};

}
