#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvant {

// An allocator that leaves new elements uninitialised when the list grows without a value.
// Loading a log grows its record list by the size of the file and reads the stored bytes straight
// into it: clearing those megabytes to zeros first would only be written over again. Growing with
// a value, copying and appending behave as with the standard allocator.
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    using value_type = T;

    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() noexcept = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }

    template <class U>
    void construct(U* where) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(where)) U;
    }
    template <class U, class... Args>
    void construct(U* where, Args&&... args)
    {
        std::construct_at(where, std::forward<Args>(args)...);
    }
};

template <class T, class U>
bool operator==(const DefaultInitAllocator<T>&, const DefaultInitAllocator<U>&) noexcept
{
    return true;
}

// The list the records of a level log are held in. Records are plain bytes, so a default-made
// record is left as it is (`resize(n)` does not clear); a record made with `{}` is zero as ever.
template <class T>
using RecordList = std::vector<T, DefaultInitAllocator<T>>;

// Where a record list was, and how many records it had room for, when a build that keeps
// pointers into it began: a list that has moved or outgrown that room since has left them behind.
template <class T>
struct RecordRoom {
    const T* at = nullptr;
    std::size_t room = 0;

    void Note(const RecordList<T>& records)
    {
        at = records.data();
        room = records.size();
    }
    bool LeftBehind(const RecordList<T>& records) const
    {
        return records.data() != at || records.size() > room;
    }
};

}  // namespace quorvant
