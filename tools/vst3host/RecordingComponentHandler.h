#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tidewell {

// One call that a plug-in made on the host's component handler.
struct ComponentHandlerCall {
    enum class Kind { kBeginEdit, kPerformEdit, kEndEdit, kRestartComponent, kCreateContextMenu };
    Kind kind;
    Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId; // kNoParamId: none given
    Steinberg::Vst::ParamValue value = 0.0;                  // kPerformEdit only
    Steinberg::int32 flags = 0;                              // kRestartComponent only
    Steinberg::IPlugView* view = nullptr;                    // kCreateContextMenu only
};

// A component handler that records every call, for checking what a plug-in tells its host.
// Answers IComponentHandler and, unless switched off, IComponentHandler3. createContextMenu
// hands out the menu given to SetContextMenu (one reference for the caller), or null.
// Reference counted: created with one reference held by the creator.
// Any thread: the record is guarded by its own lock.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler,
                                  public Steinberg::Vst::IComponentHandler3 {
public:
    RecordingComponentHandler() = default;
    virtual ~RecordingComponentHandler();

    RecordingComponentHandler(const RecordingComponentHandler&) = delete;
    RecordingComponentHandler& operator=(const RecordingComponentHandler&) = delete;

    std::vector<ComponentHandlerCall> Calls() const;
    size_t CountOf(ComponentHandlerCall::Kind kind) const;
    void Clear();

    void SetAnswersHandler3(bool answers) { answersHandler3 = answers; }
    // Keeps one reference on menu (null allowed) and hands it out from createContextMenu.
    void SetContextMenu(Steinberg::Vst::IContextMenu* menu);

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IComponentHandler: every call is recorded and answered kResultOk.
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // IComponentHandler3
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(
        Steinberg::IPlugView* plugView, const Steinberg::Vst::ParamID* paramID) override;

private:
    void Record(const ComponentHandlerCall& call);

    std::atomic<Steinberg::uint32> refCount{1};
    std::atomic<bool> answersHandler3{true};
    mutable std::mutex lock;
    std::vector<ComponentHandlerCall> calls;
    Steinberg::Vst::IContextMenu* contextMenu = nullptr;
};

} // namespace tidewell
