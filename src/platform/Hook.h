#pragma once

#include <utility>

// A replaceable process-wide function: the program installs the real behaviour (or leaves
// the default), tests install a recorder. `Tag` tells apart hooks of the same function type.
namespace platform {

template <typename Function, typename Tag> class Hook {
public:
    // The installed function; empty when none is installed.
    static const Function& installed() { return slot(); }

    // Installs `next` (an empty function restores the default) and returns the previous one.
    static Function replace(Function next) { return std::exchange(slot(), std::move(next)); }

    // Installs a function while in scope and then restores the previous one.
    class Scoped {
    public:
        explicit Scoped(Function function)
            : previous_(replace(std::move(function)))
        {
        }
        ~Scoped() { replace(std::move(previous_)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Function previous_;
    };

private:
    static Function& slot()
    {
        static Function current;
        return current;
    }
};

} // namespace platform
