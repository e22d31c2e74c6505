#include "SimpleParam.h"

namespace
{
    /** The value of a host parameter that its notifications on this thread tell of; nothing when
        parameter is null. */
    struct Announced
    {
        const juce::AudioProcessorParameter* parameter = nullptr;
        float value = 0.0f;
    };

    thread_local Announced announced;

    constexpr int maxAnnouncementRounds = 4;
}

void SimpleParam::announce (juce::AudioProcessorParameter& parameter)
{
    // A value set while the news goes round (a host's change on another thread, or one made in
    // answer to the news) is told after it, so the last word is the value the parameter holds.
    // The bound keeps a host that answers every value with another from holding the thread.
    const auto outer = announced;

    for (int round = 0; round < maxAnnouncementRounds; ++round)
    {
        const float value = parameter.getValue();
        announced = { &parameter, value };
        parameter.sendValueChangedMessageToListeners (value);
        announced = outer;

        if (parameter.getValue() == value)
            break;
    }
}

bool SimpleParam::isNewsOf (const juce::AudioProcessorParameter& parameter, float value) noexcept
{
    return announced.parameter == &parameter && announced.value == value;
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
    if (hostParameter == nullptr || ! std::isfinite (newValue))
        return;

    // News of a value the engine took already: a change made since stands.
    if (isNewsOf (*hostParameter, newValue))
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
