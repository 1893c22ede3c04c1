#include "plugin/HostCodes.h"

namespace tidewell {

namespace {

struct HostText {
    const char* text;
    int code;
};

// The order decides ties: a name containing two texts gets the earlier one's code.
constexpr HostText kHostTexts[] = {
    {"cubase", 3},      {"reaper", 1},      {"nuendo", 4},
    {"cakewalk", 5},    {"samplitude", 8},  {"fruity", 7},
    {"live", 9},        {"melodyne", 12},   {"vstmanlib", 13},
    {"aulab", 14},      {"garageband", 22}, {"forte", 15},
    {"chainer", 16},    {"audition", 17},   {"orion", 18},
    {"sawstudio", 20},  {"logic", 21},      {"digital", 23},
    {"audiomulch", 25}, {"presonus", 26},   {"vst3plugintesthost", 27},
    {"protools", 2},    {"ardour", 28},     {"openmpt", 30},
    {"renoise", 29},    {"standalone", 24},
};

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Plain substring search of a lower-case text in the name, lowering only A to Z of the name.
bool ContainsLowered(const char* name, const char* text) {
    for (const char* start = name; *start != '\0'; ++start) {
        const char* n = start;
        const char* t = text;
        while (*t != '\0' && *n != '\0' && LowerAscii(*n) == *t) {
            ++n;
            ++t;
        }
        if (*t == '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

int LookUpHostCode(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    for (const HostText& host : kHostTexts) {
        if (ContainsLowered(name, host.text)) {
            return host.code;
        }
    }
    return 0;
}

} // namespace tidewell
