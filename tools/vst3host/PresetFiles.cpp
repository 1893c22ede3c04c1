/*
 * Saves and restores a plug-in's state through the SDK's PresetFile, under the class id the
 * instance was created from. Saving writes straight to the target path and removes the file again
 * if the SDK reports failure. Loading goes over the file twice: first to check it without touching
 * the plug-in, then to apply it.
 */
#include "tools/vst3host/PresetFiles.h"

#include "tools/vst3host/PluginInstance.h"

#include "public.sdk/source/vst/vstpresetfile.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// A file stream held for a scope; null when the file cannot be opened.
class OpenFile {
public:
    // FileStream::open returns a stream with one reference; the destructor gives it up, which
    // closes the file.
    OpenFile(const std::string& path, const char* mode)
        : stream(FileStream::open(path.c_str(), mode)) {}
    ~OpenFile() {
        if (stream != nullptr) {
            stream->release();
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    IBStream* stream;
};

// 32 hexadecimal digits and the terminating zero fill the 33 characters.
std::string ClassIdText(const FUID& id) {
    char text[33] = {};
    id.toString(text);
    return text;
}

} // namespace

bool SavePresetFile(PluginInstance& instance, const std::string& path, std::string& error) {
    const FUID classId = FUID::fromTUID(instance.ClassInfo().cid);
    bool saved = false;
    {
        // The inner scope closes the file before std::remove runs below, because some platforms
        // refuse to delete a file that is still open.
        OpenFile file(path, "wb");
        if (file.stream == nullptr) {
            error = "cannot create '" + path + "'";
            return false;
        }
        saved = PresetFile::savePreset(file.stream, classId, instance.Component(),
                                       instance.Controller());
    }
    if (!saved) {
        std::remove(path.c_str());
        error = "the plug-in's state could not be written to '" + path + "'";
    }
    return saved;
}

bool LoadPresetFile(PluginInstance& instance, const std::string& path, std::string& error) {
    const FUID classId = FUID::fromTUID(instance.ClassInfo().cid);
    OpenFile file(path, "rb");
    if (file.stream == nullptr) {
        error = "cannot open '" + path + "'";
        return false;
    }
    // Looked at first, so that the user learns why a file is refused.
    PresetFile contents(file.stream);
    // Parses the chunk list that getClassID and contains answer from, so it has to come before
    // both of those checks.
    if (!contents.readChunkList()) {
        error = "'" + path + "' is not a VST3 preset file, or it is damaged";
        return false;
    }
    if (contents.getClassID() != classId) {
        error = "'" + path + "' is a preset for another plug-in (class " +
                ClassIdText(contents.getClassID()) + ", this one is " + ClassIdText(classId) + ")";
        return false;
    }
    if (!contents.contains(kComponentState)) {
        error = "'" + path + "' holds no plug-in state";
        return false;
    }
    // The checks have moved the read position, so the stream goes back to the start before
    // loadPreset parses it again.
    file.stream->seek(0, IBStream::kIBSeekSet, nullptr);
    if (!PresetFile::loadPreset(file.stream, classId, instance.Component(),
                                instance.Controller())) {
        error = "the plug-in refused the state in '" + path + "' (the file is damaged)";
        return false;
    }
    return true;
}

} // namespace tidewell
