/*
 * Keeps the listener on at most one parameter and passes its changes to the message thread.
 * parameterValueChanged stores the converted value and triggers handleAsyncUpdate, which runs the
 * callback.
 */
#include "AsyncAudioParameterListener.h"

namespace Zandrel
{

AsyncAudioParameterListener::~AsyncAudioParameterListener()
{
    if (auto* p = parameter.load())
        p->removeListener (this);

    cancelPendingUpdate();
}

void AsyncAudioParameterListener::attachToParameter (juce::RangedAudioParameter* newParameter)
{
    if (auto* old = parameter.load())
        old->removeListener (this);

    parameter.store (newParameter);

    if (newParameter == nullptr)
        return;

    newParameter->addListener (this);
    // Uses the same 0-to-1 conversion as parameterValueChanged, so getValue is in the parameter's
    // own units from the moment of attachment.
    value.store (newParameter->convertFrom0to1 (newParameter->getValue()));
}

void AsyncAudioParameterListener::parameterValueChanged (int, float newValue)
{
    if (auto* p = parameter.load())
        value.exchange (p->convertFrom0to1 (newValue));

    triggerAsyncUpdate();
}

void AsyncAudioParameterListener::handleAsyncUpdate()
{
    if (callback)
        callback();
}

} // namespace Zandrel
