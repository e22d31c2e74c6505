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
    core/WyxAudioProcessorState.cpp
    core/DataFolders.cpp
    core/GuiSettings.cpp
    core/HostState.cpp
    core/LegacyPatch.cpp
    core/MidiCCMapFile.cpp
    core/PatchFile.cpp
    core/XmlInput.cpp
)

set(VYM_ENGINE_SOURCES
    engine/SimpleObject.cpp
    engine/SimpleVoice.cpp
    engine/ZDJuce_Arpeggiator.cpp
    engine/ZDJuce_ArpeggiatorClock.cpp
    engine/ZDJuce_ArpeggiatorRecording.cpp
    engine/ArpSequence.cpp
    engine/SequenceMidiExport.cpp
    engine/SequenceStore.cpp
    engine/AnalogEnvelope.cpp
    engine/NoiseSource.cpp
    engine/Rand15.cpp
    engine/WaveShapeBank.cpp
    engine/VoiceFilter.cpp
    engine/wyxvoice.cpp
    engine/wyxvoiceBinding.cpp
    engine/wyxvoiceRender.cpp
    engine/wyxvoiceModulation.cpp
    engine/ModulatedDelayLine.cpp
    engine/ReverbBank.cpp
    engine/ReverbLanes.cpp
    engine/StereoReverb.cpp
    engine/OversampledSaturator.cpp
    engine/SaturatorLanes.cpp
    engine/LowCutFilter.cpp
)

set(VYM_GUI_SOURCES
    gui/editor/WyxAudioProcessorEditor.cpp
)

list(TRANSFORM VYM_CORE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
list(TRANSFORM VYM_ENGINE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
list(TRANSFORM VYM_GUI_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")

set(VYM_SOURCES ${VYM_CORE_SOURCES} ${VYM_ENGINE_SOURCES} ${VYM_GUI_SOURCES})

# The installed factory data root, searched after the user's own (see CMakeLists.txt, install()).
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/core/DataFolders.cpp"
    PROPERTIES COMPILE_DEFINITIONS "VYM_SYSTEM_DATA_ROOT=\"${VYM_SYSTEM_DATA_ROOT}\"")
