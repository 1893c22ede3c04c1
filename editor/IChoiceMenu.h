#pragma once

#include "plugin/IHeapText.h"
#include "plugin/IPtrList.h"

namespace tidewell {

class IChoiceMenu;

enum IChoiceMenuFlags : int {
    kMenuItemGrayed = 1,
    kMenuItemDisabled = 2,
    kMenuItemChecked = 4,
    kMenuItemSeparator = 8
};

// One entry of a choice menu; owns its submenu.
class IChoiceMenuItem {
public:
    IChoiceMenuItem(const char* text, IChoiceMenu* submenu = nullptr, int flags = 0);
    ~IChoiceMenuItem();

    IChoiceMenuItem(const IChoiceMenuItem&) = delete;
    IChoiceMenuItem& operator=(const IChoiceMenuItem&) = delete;

    const char* Text() const { return mText.Get(); }
    IChoiceMenu* Submenu() const { return mSubmenu; }
    int Flags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }

private:
    IHeapText mText;
    IChoiceMenu* mSubmenu;
    int mFlags;
};

// A list of choices shown by the window host; the chosen index is -1 until a choice is made.
class IChoiceMenu {
public:
    // prefixDigits: 0 no numbering, else 1, 2 or 3 digits before each text.
    explicit IChoiceMenu(int prefixDigits = 0) : mPrefixDigits(prefixDigits) {}

    IChoiceMenu(const IChoiceMenu&) = delete;
    IChoiceMenu& operator=(const IChoiceMenu&) = delete;

    // Takes ownership; null when the item could not be added (it is deleted then).
    IChoiceMenuItem* AddItem(IChoiceMenuItem* item);
    IChoiceMenuItem* AddItem(const char* text, int flags = 0, IChoiceMenu* submenu = nullptr);

    int NItems() const { return mItems.GetSize(); }
    IChoiceMenuItem* GetItem(int index) const { return mItems.Get(index); }
    int PrefixDigits() const { return mPrefixDigits; }
    int ChosenItemIndex() const { return mChosen; }
    void SetChosenItemIndex(int index) { mChosen = index; }
    // The text as the menu shows it: numbered from 1 ("%1d: %s", "%02d: %s", "%03d: %s") when
    // the menu has prefix digits. Writes at most size bytes, NUL included.
    void ShownText(int index, char* out, int size) const;

private:
    int mPrefixDigits;
    int mChosen = -1;
    IPtrList<IChoiceMenuItem> mItems;
};

} // namespace tidewell
