#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace juce { class AudioProcessorValueTreeState; class RangedAudioParameter; }
class SimpleParam;

/**
    A node of the engine's processing tree: the processor at the root, the key
    assignment below it, the voice below that and the voice's envelopes as leaves.

    A node owns its children (deleted with it) but not its parameters, which belong
    to the object that created them. By default every operation records the note
    state of the node and hands the call on to every child in list order.
*/
class SimpleObject
{
public:
    SimpleObject() = default;
    virtual ~SimpleObject();

    SimpleObject (const SimpleObject&) = delete;
    SimpleObject& operator= (const SimpleObject&) = delete;

    /** Takes ownership of the child when it returns true. A child that is already present (or null) is refused. */
    virtual bool addChild (SimpleObject* child);
    virtual bool isValidChildIndex (int32_t index) const;
    /** Removes every occurrence of the child without deleting it; gives ownership back to the caller. */
    virtual bool removeChild (SimpleObject* child);
    virtual bool addParam (SimpleParam* param);
    virtual bool isReleased() const { return released; }
    virtual bool isNoteActive() const { return currentNote != -1; }

    virtual void setSampleRate (double rate);
    virtual void setTempo (double bpm, double position);
    virtual void noteOn (int32_t note, int32_t velocity, int32_t sampleOffset);
    virtual void noteOff (int32_t note, int32_t velocity);
    virtual void reset();
    virtual void process (double* left, double* right);

    void setName (std::string text) { name = std::move (text); }
    const std::string& getNodeName() const { return name; }

    /** Links every parameter of this node that has a host parameter ID to that host parameter. */
    void linkParametersToState (juce::AudioProcessorValueTreeState& state);

    /** Detaches this node's and all descendants' parameters from their host parameters. */
    void unlinkParameters();

    /** Adds every parameter of this node and its descendants that is linked to the host parameter. */
    void findParamsLinkedTo (const juce::RangedAudioParameter& hostParameter, std::vector<SimpleParam*>& found) const;

    std::vector<SimpleParam*> params;
    std::vector<std::unique_ptr<SimpleObject>> children;
    SimpleObject* parent = nullptr;
    std::string name { "unnamed" };
    bool released = true;
    double sampleRate = 44100.0;
    int32_t currentNote = -1;
    int32_t currentVelocity = 0;
};
