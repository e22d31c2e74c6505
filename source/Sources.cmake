# Explicit source lists, one per layer.

set(VYM_CORE_SOURCES
    core/ColourStrings.cpp
    core/ParameterFormats.cpp
    core/ParameterIDs.cpp
    core/ParameterLayout.cpp
    core/VymParameterFloat.cpp
    core/VymParameterInt.cpp
    core/LinearRampSmoother.cpp
    core/SimpleParam.cpp
    core/WyxAudioProcessor.cpp
    core/WyxAudioProcessorAudio.cpp
    core/WyxAudioProcessorGlobals.cpp
    core/WyxAudioProcessorNotes.cpp
)

set(VYM_ENGINE_SOURCES
    engine/SimpleObject.cpp
    engine/SimpleVoice.cpp
    engine/ZDJuce_Arpeggiator.cpp
    engine/AnalogEnvelope.cpp
    engine/NoiseSource.cpp
    engine/Rand15.cpp
    engine/WaveShapeBank.cpp
    engine/VoiceFilter.cpp
    engine/wyxvoice.cpp
    engine/wyxvoiceBinding.cpp
    engine/wyxvoiceRender.cpp
)

set(VYM_GUI_SOURCES
    gui/editor/WyxAudioProcessorEditor.cpp
)

list(TRANSFORM VYM_CORE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
list(TRANSFORM VYM_ENGINE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
list(TRANSFORM VYM_GUI_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")

set(VYM_SOURCES ${VYM_CORE_SOURCES} ${VYM_ENGINE_SOURCES} ${VYM_GUI_SOURCES})
