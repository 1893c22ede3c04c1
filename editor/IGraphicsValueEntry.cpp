// Value entry of IGraphics: a menu or a text field for a parameter's value.
#include "editor/IGraphics.h"

#include "plugin/IParamRecord.h"
#include "plugin/SafeConvert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tidewell {

// Enums, and bools that have display texts, get a menu that is finished within this call; other
// types get a text field, whose result comes back through ApplyEnteredText.
void IGraphics::PromptParamValue(IControl* control, IParamRecord* param, const IBounds& area) {
    if (control == nullptr || param == nullptr) {
        return;
    }
    const ParamType type = param->Type();
    const int nTexts = param->NDisplayTexts();
    if (type == kParamEnum || (type == kParamBool && nTexts > 0)) {
        char current[kParamTextSize];
        param->FormatCurrent(current);
        IChoiceMenu menu;
        for (int i = 0; i < nTexts; ++i) {
            const char* text = param->FindDisplayText(i);
            menu.AddItem(text, std::strcmp(text, current) == 0 ? kMenuItemChecked : 0);
        }
        IChoiceMenu* chosen = ShowChoiceMenu(menu, area);
        // A menu closed without a choice leaves the value alone.
        if (chosen != nullptr && chosen->ChosenItemIndex() >= 0) {
            control->SetValueFromUser(param->ToNormalized(chosen->ChosenItemIndex()));
        }
        return;
    }
    // The sign flip is for display only and is undone in ApplyEnteredText: a value of -6 is shown
    // as 6, and typing 6 gives -6 again.
    const double shown = param->NegateDisplay() ? -param->Value() : param->Value();
    char text[kParamTextSize];
    if (param->Precision() > 0) {
        std::snprintf(text, sizeof(text), "%.*f", param->Precision(), shown);
    } else {
        std::snprintf(text, sizeof(text), "%d", TruncToInt(shown));
    }
    ShowTextEntry(control, control->TextStyle(), area, text, param);
}

// Without a parameter the control interprets the text itself; otherwise the text becomes a plain
// value, then a normalized one for SetValueFromUser.
void IGraphics::ApplyEnteredText(IControl* control, IParamRecord* param, const char* text) {
    if (control == nullptr) {
        return;
    }
    char entered[kParamTextSize];
    std::snprintf(entered, sizeof(entered), "%s", text != nullptr ? text : "");
    if (param == nullptr) {
        control->TakeEnteredText(entered);
        return;
    }
    double plain = 0.0;
    const ParamType type = param->Type();
    if (type == kParamBool || type == kParamEnum) {
        // The match is exact, including case, and the first hit ends the search; with no hit plain
        // stays 0.
        for (int i = 0; i < param->NDisplayTexts(); ++i) {
            int value = 0;
            const char* candidate = param->GetDisplayText(i, &value);
            if (candidate != nullptr && std::strcmp(candidate, entered) == 0) {
                plain = value;
                break;
            }
        }
    } else {
        // strtod reads the leading number and ignores the rest, so "3.5 dB" gives 3.5, and text
        // that starts with no number gives 0.
        plain = std::strtod(entered, nullptr);
        if (param->NegateDisplay()) {
            plain = -plain;
        }
    }
    control->SetValueFromUser(param->ToNormalized(plain));
}

} // namespace tidewell
