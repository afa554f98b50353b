#pragma once

#include <utility>

namespace plusrun {

// One handle of the system, given back when it goes: move-only, so a class made of them
// moves with the defaults. Traits name the value that holds none and how one is given back.
template <typename Traits> class UniqueHandle {
public:
    using Value = typename Traits::Value;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Value value) noexcept : m_value(value) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Value Get() const noexcept { return m_value; }
    explicit operator bool() const noexcept { return m_value != Traits::kNone; }
    // Hands the value over without giving it back.
    Value Release() noexcept { return std::exchange(m_value, Traits::kNone); }
    // Gives back the value held, then holds value.
    void Reset(Value value = Traits::kNone) noexcept {
        if (m_value != Traits::kNone)
            Traits::GiveBack(m_value);
        m_value = value;
    }

private:
    Value m_value = Traits::kNone;
};

#ifdef _WIN32
// A HANDLE (kept as void* so that users don't see <windows.h>), closed.
struct WindowsHandleTraits {
    using Value = void*;
    static constexpr Value kNone = nullptr;
    static void GiveBack(Value handle) noexcept;
};
// A child's job object: closing it kills what runs in it, and it stops being published as
// the running child's group.
struct JobTraits {
    using Value = void*;
    static constexpr Value kNone = nullptr;
    static void GiveBack(Value job) noexcept;
};
using WindowsHandle = UniqueHandle<WindowsHandleTraits>;
using JobHandle = UniqueHandle<JobTraits>;
#else
// A file descriptor, closed.
struct FileDescriptorTraits {
    using Value = int;
    static constexpr Value kNone = -1;
    static void GiveBack(Value fd) noexcept;
};
// A child leading a process group of its own: the group is killed, the child reaped, and
// it stops being published as the running child's group.
struct ProcessGroupTraits {
    using Value = int;
    static constexpr Value kNone = -1;
    static void GiveBack(Value leader) noexcept;
};
using FileDescriptor = UniqueHandle<FileDescriptorTraits>;
using ProcessGroup = UniqueHandle<ProcessGroupTraits>;
#endif

} // namespace plusrun
