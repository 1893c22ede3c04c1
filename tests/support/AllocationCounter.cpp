/*
 * Replaces the C allocation functions and the C++ new and delete operators for the whole program,
 * so that an AllocationCounter can tell how often the current thread allocates and frees during
 * its lifetime. Each replacement notes the call and then goes straight to the C library's internal
 * allocator. The counts live in thread-local variables and not in the object, so they must be read
 * on the thread that created the counter.
 */
#include "support/AllocationCounter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" {
// The C library's own entry points. Calling malloc from the replacements would lead back into them
// and recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Per thread, so that a test's helper threads or the runner do not disturb the count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t frees = 0;

// Counts requests, before their outcome is known, so a failed allocation counts too.
void NoteAllocation() {
    if (counting) {
        ++allocations;
    }
}

// Freeing a null pointer does nothing and is not counted.
void NoteFree(void* pointer) {
    if (counting && pointer != nullptr) {
        ++frees;
    }
}

void* Allocate(std::size_t size) {
    NoteAllocation();
    // operator new must not return null for a size of zero, while malloc may, so one byte is
    // requested.
    void* pointer = __libc_malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

// Aligned storage from the plain allocation, the block's start kept just before the aligned
// pointer. (The C library's own aligned allocation is one that AddressSanitizer takes over, and
// its storage must not reach the C library's free.)
void* AllocateAlignedOrNull(std::size_t size, std::align_val_t alignment) {
    NoteAllocation();
    const std::size_t align = static_cast<std::size_t>(alignment);
    void* block = __libc_malloc((size == 0 ? 1 : size) + align + sizeof(void*));
    if (block == nullptr) {
        return nullptr;
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    // Rounds up to a power of two, leaving room for the saved pointer. For 100 bytes aligned to 64
    // and a block at 4096, 172 bytes are requested; start is 4104, the result 4160, the saved
    // pointer sits at 4152, and the storage ends at 4260, inside the block's end at 4268.
    void** aligned = reinterpret_cast<void**>((start + align - 1) & ~(align - 1));
    aligned[-1] = block;
    return aligned;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    void* pointer = AllocateAlignedOrNull(size, alignment);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

void Free(void* pointer) {
    NoteFree(pointer);
    __libc_free(pointer);
}

// Only for pointers from AllocateAligned or AllocateAlignedOrNull: it reads the block's start from
// the slot before the pointer, which other storage does not have.
void FreeAligned(void* pointer) {
    NoteFree(pointer);
    if (pointer != nullptr) {
        __libc_free(static_cast<void**>(pointer)[-1]);
    }
}

} // namespace

namespace tidewell {

// Counting is switched on last, from zero. A second counter on the same thread would reset the
// first one's counts and, when destroyed, stop its counting.
AllocationCounter::AllocationCounter() {
    allocations = 0;
    frees = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
}

std::size_t AllocationCounter::Allocations() const {
    return allocations;
}
std::size_t AllocationCounter::Frees() const {
    return frees;
}

} // namespace tidewell

extern "C" {
void* malloc(std::size_t size) {
    NoteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    NoteAllocation();
    return __libc_calloc(count, size);
}
// Counts as one allocation and no free, even when the block moves or the size is zero.
void* realloc(void* pointer, std::size_t size) {
    NoteAllocation();
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    NoteFree(pointer);
    __libc_free(pointer);
}
}

// Goes to the C library directly and not through malloc above, so one new counts once.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    NoteAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    NoteAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* pointer) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer) noexcept {
    Free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Free(pointer);
}
// The aligned forms need their own release, since the pointer is not the start of the block.
void operator delete(void* pointer, std::align_val_t) noexcept {
    FreeAligned(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    FreeAligned(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    FreeAligned(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    FreeAligned(pointer);
}
// The rest of the replaceable set, so that no form pairs another allocator's storage with ours
// (an over-aligned type allocated without exceptions would otherwise reach the library's).
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAlignedOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAlignedOrNull(size, alignment);
}
// The language calls the nothrow forms of delete when a constructor throws after a nothrow new.
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    Free(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    FreeAligned(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    FreeAligned(pointer);
}
