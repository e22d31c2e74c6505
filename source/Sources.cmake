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
    core/WyxAudioProcessorMidiLearn.cpp
    core/DataFolders.cpp
    core/GuiSettings.cpp
    core/HostState.cpp
    core/LegacyPatch.cpp
    core/MidiCCHandler.cpp
    core/MidiCCMapFile.cpp
    core/MidiCCMapLock.cpp
    core/NativeFileNames.cpp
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
    engine/MersenneTwister.cpp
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
    gui/components/ActionMessages.cpp
    gui/components/AsyncAudioParameterListener.cpp
    gui/components/DropShadowCache.cpp
    gui/components/KnobLayerCache.cpp
    gui/components/EmbeddedPictures.cpp
    gui/components/EmbeddedTypefaces.cpp
    gui/components/GUIAttachment.cpp
    gui/components/PanelImageSet.cpp
    gui/components/ValueGestures.cpp
    gui/components/WholePixelImageCache.cpp
    gui/components/ZDJuce_Button.cpp
    gui/components/ZDJuce_DiagonalButton.cpp
    gui/components/ZDJuce_Display.cpp
    gui/components/ZDJuce_ImageBPMDisplay.cpp
    gui/components/ZDJuce_ImageButton.cpp
    gui/components/ZDJuce_TextDisplay.cpp
    gui/components/ZDJuce_View.cpp
    gui/components/ZDJuce_VYM_HelperFunctions.cpp
    gui/components/ZDJuce_WYX_AftertouchDisplay.cpp
    gui/components/ZDJuce_WYX_Button.cpp
    gui/components/ZDJuce_WYX_DefaultLookAndFeel.cpp
    gui/components/ZDJuce_WYX_FileBrowserLF.cpp
    gui/components/ZDJuce_WYX_ImageButton.cpp
    gui/components/ZDJuce_WYX_LED.cpp
    gui/components/ZDJuce_WYX_PatchBrowserLF.cpp
    gui/components/ZDJuce_Knob.cpp
    gui/components/ZDJuce_WYX_SmallKnob.cpp
    gui/components/ZDJuce_WYX_LargeKnob.cpp
    gui/components/ZDJuce_Slider.cpp
    gui/components/ZDJuce_Switch.cpp
    gui/components/ZDJuce_WYX_Switch.cpp
    gui/components/ZDJuce_WYX_WaveDisplay.cpp
    gui/editor/ClearMidiCCDialog.cpp
    gui/editor/EditorAlert.cpp
    gui/editor/ControlRebinding.cpp
    gui/editor/ModulePanelGrid.cpp
    gui/editor/ZDJuce_WYX_VYMFrontPanel.cpp
    gui/editor/ZDJuce_WYX_VYMRearPanel.cpp
    gui/editor/ZDJuce_WYX_VYM.cpp
    gui/components/PatchFileFilter.cpp
    gui/components/PatchFileListView.cpp
    gui/components/PatchFolderList.cpp
    gui/components/ZDJuce_FileBrowser.cpp
    gui/components/ZDJuce_PatchFileTab.cpp
    gui/components/ZDJuce_WYX_FileBrowserComponent.cpp
    gui/components/ZDJuce_WYX_UserFileBrowserComponent.cpp
    gui/components/ZDJuce_TagBrowserTable.cpp
    gui/components/ZDJuce_TagsTableList.cpp
    gui/components/ZDJuce_PatchesTableList.cpp
    gui/components/ZDJuce_WYX_TagBrowserComponent.cpp
    gui/components/ZDJuce_WYX_PatchBrowserCloseButton.cpp
    gui/components/ZDJuce_WYX_PatchBrowser.cpp
    gui/editor/WyxAudioProcessorEditor.cpp
    gui/editor/PatchCommands.cpp
    gui/editor/SidePanelLayout.cpp
    gui/editor/ZDJuce_VYM_LEDArray.cpp
    gui/editor/ZDJuce_VYM_SidePanel_Right.cpp
    gui/editor/ZDJuce_VYM_SidePanel_Left.cpp
    gui/editor/ZDJuce_VYM_GlobalPanel.cpp
    gui/editor/ZDJuce_WYX_InfoView.cpp
    gui/editor/ExternalPageOpener.cpp
    gui/editor/ZDJuce_VYM_TopPanel.cpp
    gui/editor/TickBoxListBox.cpp
    gui/editor/SimpleDeviceManagerInputLevelMeter.cpp
    gui/editor/AudioDeviceSettingsPanel.cpp
    gui/editor/ZD_AudioDeviceSelectorComponent.cpp
    gui/editor/AudioMidiSettingsDialog.cpp
    gui/editor/EditorWindowSize.cpp
    gui/editor/ZDJuce_VYM_Container.cpp
)

list(TRANSFORM VYM_CORE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
list(TRANSFORM VYM_ENGINE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
list(TRANSFORM VYM_GUI_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")

set(VYM_SOURCES ${VYM_CORE_SOURCES} ${VYM_ENGINE_SOURCES} ${VYM_GUI_SOURCES})

# The installed factory data root, searched after the user's own (see CMakeLists.txt, install()).
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/core/DataFolders.cpp"
    PROPERTIES COMPILE_DEFINITIONS "VYM_SYSTEM_DATA_ROOT=\"${VYM_SYSTEM_DATA_ROOT}\"")
