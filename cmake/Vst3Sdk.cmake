# The VST3 SDK, as far as the module and the test host need it, built as one static library.
# The default is the official SDK that Debian ships; point VST3_SDK_ROOT at any official SDK
# checkout of version 3.7 or newer to build against that instead.
set(VST3_SDK_ROOT "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root folder of the VST3 SDK (holds pluginterfaces/, base/ and public.sdk/)")

if(NOT EXISTS "${VST3_SDK_ROOT}/pluginterfaces/base/funknown.h")
    message(FATAL_ERROR "No VST3 SDK at VST3_SDK_ROOT='${VST3_SDK_ROOT}' "
                        "(install juce-modules-source-data or set VST3_SDK_ROOT)")
endif()

set(vst3_sdk_sources
    pluginterfaces/base/conststringtable.cpp
    pluginterfaces/base/coreiids.cpp
    pluginterfaces/base/funknown.cpp
    pluginterfaces/base/ustring.cpp
    base/source/baseiids.cpp
    base/source/fbuffer.cpp
    base/source/fdebug.cpp
    base/source/fobject.cpp
    base/source/fstreamer.cpp
    base/source/fstring.cpp
    base/source/updatehandler.cpp
    base/thread/source/flock.cpp
    public.sdk/source/common/memorystream.cpp
    public.sdk/source/common/pluginview.cpp
    public.sdk/source/vst/vstbus.cpp
    public.sdk/source/vst/vstcomponentbase.cpp
    public.sdk/source/vst/vsteditcontroller.cpp
    public.sdk/source/vst/vstinitiids.cpp
    public.sdk/source/vst/vstparameters.cpp
    public.sdk/source/vst/vstpresetfile.cpp
)
list(TRANSFORM vst3_sdk_sources PREPEND "${VST3_SDK_ROOT}/")

add_library(vst3_sdk STATIC ${vst3_sdk_sources})
set_target_properties(vst3_sdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The SDK's own code is not ours to warn about; users see its headers as system headers.
target_compile_options(vst3_sdk PRIVATE -w)
target_include_directories(vst3_sdk SYSTEM PUBLIC "${VST3_SDK_ROOT}")
# RELEASE selects the SDK's shipping configuration (no debug output, no asserts) in its
# sources and in every header that includes them, so that both agree on the class layouts.
target_compile_definitions(vst3_sdk PUBLIC RELEASE=1)
find_package(Threads REQUIRED)
target_link_libraries(vst3_sdk PUBLIC Threads::Threads)
