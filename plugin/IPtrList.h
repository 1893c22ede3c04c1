#pragma once

#include "plugin/IHeapBuffer.h"

#include <cstring>

namespace tidewell {

// Ordered list of owned object pointers. Elements are deleted with the list, last to first.
template <class T>
class IPtrList {
public:
    IPtrList() : mEntries(4096) {}
    ~IPtrList() { Clear(); }

    IPtrList(const IPtrList&) = delete;
    IPtrList& operator=(const IPtrList&) = delete;

    int GetSize() const { return mEntries.Size() / static_cast<int>(sizeof(T*)); }

    T* Get(int index) const {
        if (index < 0 || index >= GetSize()) {
            return nullptr;
        }
        return Entries()[index];
    }

    // Takes ownership on success; on failure (out of memory) the caller keeps it.
    bool Add(T* element) { return Insert(GetSize(), element); }

    // A negative index inserts at the front, an index at or past the end appends.
    bool Insert(int index, T* element) {
        const int count = GetSize();
        if (index < 0) {
            index = 0;
        }
        if (index > count) {
            index = count;
        }
        mEntries.SetUsedSize((count + 1) * static_cast<int>(sizeof(T*)));
        if (GetSize() != count + 1) {
            return false;
        }
        T** entries = Entries();
        std::memmove(entries + index + 1, entries + index, (count - index) * sizeof(T*));
        entries[index] = element;
        return true;
    }

    // Deletes the element at index; the entries above move down one place.
    void Delete(int index) {
        const int count = GetSize();
        if (index < 0 || index >= count) {
            return;
        }
        T** entries = Entries();
        T* element = entries[index];
        std::memmove(entries + index, entries + index + 1, (count - index - 1) * sizeof(T*));
        mEntries.SetUsedSize((count - 1) * static_cast<int>(sizeof(T*)));
        delete element;
    }

    // Deletes every element, last to first, and frees the storage.
    void Clear() {
        for (int i = GetSize() - 1; i >= 0; --i) {
            delete Entries()[i];
        }
        mEntries.SetUsedSize(0, true);
    }

private:
    T** Entries() const { return static_cast<T**>(const_cast<void*>(mEntries.Data())); }

    IHeapBuffer mEntries;
};

} // namespace tidewell
