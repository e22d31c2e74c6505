#include "SimpleParam.h"

namespace
{
    thread_local int announcements = 0;
}

SimpleParam::Announcement::Announcement() noexcept
{
    ++announcements;
}

SimpleParam::Announcement::~Announcement()
{
    --announcements;
}

SimpleParam::SimpleParam (std::string paramName, float defaultVal, float minimumValue, float maximumValue,
                          int32_t paramKind, bool smoothed)
    : minimum (minimumValue),
      maximum (maximumValue),
      kind (paramKind),
      name (std::move (paramName)),
      defaultValue (defaultVal),
      smoother (defaultVal, smoothed ? smoothingSeconds : 0.0f)
{
}

SimpleParam::SimpleParam (const SimpleParam& prototype)
    : juce::AudioProcessorParameter::Listener(),
      minimum (prototype.minimum),
      maximum (prototype.maximum),
      kind (prototype.kind),
      name (prototype.name),
      defaultValue (prototype.defaultValue),
      smoother (0.0f, 0.0f)
{
}

SimpleParam::~SimpleParam()
{
    unlink();
}

void SimpleParam::attach (std::function<void (float)> callback, const juce::String& id)
{
    valueCallback = std::move (callback);
    parameterID = id;
}

void SimpleParam::applyNextValue()
{
    if (valueCallback)
        valueCallback (getValue());
}

void SimpleParam::applyPendingValue()
{
    applyNextValue();

    if (smoother.isRamping() && queueCallback)
        queueCallback();
}

void SimpleParam::linkTo (juce::RangedAudioParameter& parameter)
{
    unlink();
    hostParameter = &parameter;
    parameter.addListener (this);
    smoother.setTarget (parameter.convertFrom0to1 (parameter.getValue()));
}

void SimpleParam::unlink()
{
    if (hostParameter != nullptr)
        hostParameter->removeListener (this);

    hostParameter = nullptr;
}

void SimpleParam::parameterValueChanged (int, float newValue)
{
    if (hostParameter == nullptr || announcements > 0 || ! std::isfinite (newValue))
        return;

    const auto& range = hostParameter->getNormalisableRange();
    const float plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)));

    // The value this parameter holds already (host automation sending it again, the message
    // thread telling every listener of a controller's move the engine took at its sample)
    // changes nothing: no callback, so no reset, no restarted glide and no random draw.
    if (plain == smoother.pendingTarget.load())
        return;

    smoother.setTarget (plain);

    if (queueCallback)
        queueCallback();
}

void SimpleParam::parameterGestureChanged (int, bool) {}

void SimpleParam::setValue (float value)
{
    if (! std::isfinite (value))
        return;

    if (hostParameter == nullptr)
    {
        smoother.setTarget (value);
        return;
    }

    const float clamped = juce::jlimit (minimum, maximum, value);
    const auto& range = hostParameter->getNormalisableRange();
    const float legal = juce::jlimit (range.start, range.end, clamped);
    hostParameter->setValueNotifyingHost (range.convertTo0to1 (legal));
}

void SimpleMultiParam::setValue (float value)
{
    SimpleParam::setValue (value);

    for (auto* target : targets)
        target->setValue (value);
}
