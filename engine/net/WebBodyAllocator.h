#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace pagelift {

// Allocates large response bodies on 2 MB boundaries and asks the kernel for
// huge pages there: filling tens of megabytes of fresh 4 KB pages costs more
// than receiving them over loopback. Small bodies use the ordinary heap.
template <typename T>
struct WebBodyAllocator {
    using value_type = T;

    static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    static constexpr std::size_t kLarge = 4 * 1024 * 1024;

    WebBodyAllocator() = default;
    template <typename U>
    WebBodyAllocator(const WebBodyAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        std::size_t bytes = count * sizeof(T);
        if (bytes < kLarge)
            return static_cast<T*>(::operator new(bytes));
        std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* memory = std::aligned_alloc(kHugePage, rounded);
        if (!memory)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Only advice: where huge pages are not on offer this changes nothing.
        ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t count) noexcept
    {
        if (count * sizeof(T) < kLarge)
            ::operator delete(memory);
        else
            std::free(memory);
    }

    template <typename U>
    bool operator==(const WebBodyAllocator<U>&) const noexcept
    {
        return true;
    }
};

using WebBody = std::vector<std::uint8_t, WebBodyAllocator<std::uint8_t>>;

} // namespace pagelift
