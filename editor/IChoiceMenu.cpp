/*
 * Builds a menu's list of items and formats their numbered texts. Ownership moves inward with each
 * call: a submenu goes to its item and an item to the menu, and what cannot be stored is deleted
 * at once, so callers must not free it.
 */
#include "editor/IChoiceMenu.h"

#include <cstdio>
#include <new>

namespace tidewell {

IChoiceMenuItem::IChoiceMenuItem(const char* text, IChoiceMenu* submenu, int flags)
    : mText(text), mSubmenu(submenu), mFlags(flags) {}

IChoiceMenuItem::~IChoiceMenuItem() {
    delete mSubmenu;
}

IChoiceMenuItem* IChoiceMenu::AddItem(IChoiceMenuItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    if (!mItems.Add(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

IChoiceMenuItem* IChoiceMenu::AddItem(const char* text, int flags, IChoiceMenu* submenu) {
    IChoiceMenuItem* item = new (std::nothrow) IChoiceMenuItem(text, submenu, flags);
    // No item exists to own the submenu, so it is deleted here; the call below then passes null
    // through.
    if (item == nullptr) {
        delete submenu;
    }
    return AddItem(item);
}

void IChoiceMenu::ShownText(int index, char* out, int size) const {
    if (out == nullptr || size <= 0) {
        return;
    }
    const IChoiceMenuItem* item = GetItem(index);
    const char* text = item != nullptr ? item->Text() : "";
    switch (mPrefixDigits) {
    case 1:
        std::snprintf(out, static_cast<size_t>(size), "%1d: %s", index + 1, text);
        break;
    case 2:
        // Index 4 gives "05: " before the text, and a longer result is cut to size.
        std::snprintf(out, static_cast<size_t>(size), "%02d: %s", index + 1, text);
        break;
    case 3:
        std::snprintf(out, static_cast<size_t>(size), "%03d: %s", index + 1, text);
        break;
    default:
        std::snprintf(out, static_cast<size_t>(size), "%s", text);
        break;
    }
}

} // namespace tidewell
