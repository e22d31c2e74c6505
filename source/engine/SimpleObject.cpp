/*
 * Gives every processing-tree node its default behaviour. Each node owns its children through
 * unique_ptr and holds its parameters as plain pointers it does not own. Rate, tempo, note, reset
 * and process calls are recorded on the node where relevant and then handed to each child in list
 * order. Parameters can be linked to, found by and unlinked from host parameters.
 */
#include "SimpleObject.h"

#include "core/SimpleParam.h"

#include <algorithm>

// Deletes each child from front to back before the vector is emptied.
SimpleObject::~SimpleObject()
{
    for (auto& child : children)
        child.reset();

    children.clear();
}

// Matches by address, so it finds only that very object.
static auto findChild (std::vector<std::unique_ptr<SimpleObject>>& list, const SimpleObject* child)
{
    return std::find_if (list.begin(), list.end(), [child] (const auto& entry) { return entry.get() == child; });
}

bool SimpleObject::addChild (SimpleObject* child)
{
    // A second entry of the same child would be deleted twice.
    if (child == nullptr || child == this || findChild (children, child) != children.end())
        return false;

    children.emplace_back (child);
    child->parent = this;
    return true;
}

// The cast turns a negative index into a huge unsigned value, so one comparison rejects both
// negative and too-large indexes: -1 becomes 4294967295.
bool SimpleObject::isValidChildIndex (int32_t index) const
{
    return static_cast<uint32_t> (index) < children.size();
}

// The search is repeated after each erase because erase invalidates the iterator. release() hands
// the object back undeleted. The result is true even when the child was not present.
bool SimpleObject::removeChild (SimpleObject* child)
{
    for (auto it = findChild (children, child); it != children.end(); it = findChild (children, child))
    {
        it->release();
        children.erase (it);
    }

    return true;
}

// Accepts null and duplicates; the linking loops skip null entries.
bool SimpleObject::addParam (SimpleParam* param)
{
    params.push_back (param);
    return true;
}

void SimpleObject::setSampleRate (double rate)
{
    sampleRate = rate;

    for (auto& child : children)
        child->setSampleRate (rate);
}

void SimpleObject::setTempo (double bpm, double position)
{
    for (auto& child : children)
        child->setTempo (bpm, position);
}

void SimpleObject::noteOn (int32_t note, int32_t velocity, int32_t sampleOffset)
{
    released = false;
    currentNote = note;
    currentVelocity = velocity;

    for (auto& child : children)
        child->noteOn (note, velocity, sampleOffset);
}

void SimpleObject::noteOff (int32_t note, int32_t velocity)
{
    released = true;
    currentNote = -1;
    currentVelocity = 0;

    for (auto& child : children)
        child->noteOff (note, velocity);
}

void SimpleObject::reset()
{
    for (auto& child : children)
        child->reset();
}

void SimpleObject::process (double* left, double* right)
{
    for (auto& child : children)
        child->process (left, right);
}

// Unlike unlinkParameters and findParamsLinkedTo, this does not descend into the children.
// Parameters whose ID the state does not know stay unlinked.
void SimpleObject::linkParametersToState (juce::AudioProcessorValueTreeState& state)
{
    for (auto* param : params)
    {
        if (param == nullptr || param->parameterID.isEmpty())
            continue;

        if (auto* hostParameter = state.getParameter (param->parameterID))
            param->linkTo (*hostParameter);
    }
}

void SimpleObject::unlinkParameters()
{
    for (auto* param : params)
        if (param != nullptr)
            param->unlink();

    for (auto& child : children)
        child->unlinkParameters();
}

// The linear search through found keeps a parameter that appears twice from being added twice.
void SimpleObject::findParamsLinkedTo (const juce::RangedAudioParameter& hostParameter, std::vector<SimpleParam*>& found) const
{
    for (auto* param : params)
        if (param != nullptr && param->hostParameter == &hostParameter
            && std::find (found.begin(), found.end(), param) == found.end())
            found.push_back (param);

    for (const auto& child : children)
        child->findParamsLinkedTo (hostParameter, found);
}
