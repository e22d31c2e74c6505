#include "GUIAttachment.h"

#include "ActionMessages.h"
#include "ZDJuce_View.h"
#include "core/ParameterUndoManager.h"

GUIAttachment::GUIAttachment (juce::RangedAudioParameter& p, ZDJuce_View& c, juce::UndoManager* um, ParameterReadOut* display)
    : control (&c),
      attachment (std::make_unique<juce::ParameterAttachment> (p, [this] (float v) { parameterChanged (v); }, um)),
      parameter (&p),
      readOut (display),
      undoManager (um),
      range (p.getNormalisableRange())
{
    control->attachment = attachment.get();
    control->boundParameter = parameter;
    control->undoManager = undoManager;
    control->minValue = range.start;
    control->maxValue = range.end;
    control->defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());
    control->setNormalisedValue (parameter->getValue());
    control->addActionListener (this);

    // A control re-bound to another parameter shows that parameter's controller in learn mode.
    if (readOut != nullptr)
        control->showLearntController (readOut->getMidiController (*parameter));
}

GUIAttachment::~GUIAttachment()
{
    control->removeActionListener (this);

    // A control that outlives this binding must not keep a pointer to the framework attachment.
    if (control->attachment == attachment.get())
    {
        control->attachment = nullptr;
        control->boundParameter = nullptr;
    }
}

void GUIAttachment::actionListenerCallback (const juce::String& message)
{
    {
        // The musician moved the control: the new value joins the step its gesture began.
        const ParameterUndoManager::Edit edit { undoManager, ParameterUndoManager::Edit::joinOpenStep };
        attachment->setValueAsPartOfGesture (control->getParameterValue());
    }

    if (readOut == nullptr)
        return;

    readOut->showParameter (*parameter, *control);

    if (ActionMessages::isClearCC (message))
        readOut->clearMidiMapping (*parameter, *control);
}

void GUIAttachment::parameterChanged (float value)
{
    control->setNormalisedValue (range.convertTo0to1 (range.snapToLegalValue (value)));

    if (readOut != nullptr)
        readOut->showParameter (*parameter, *control);
}
