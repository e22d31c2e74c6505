/*
 * Drives a processor at 48 kHz from a stub host transport, in blocks of blockSize samples (one by
 * default), and records each arpeggiator step that switches on, with the rig's sample count at the
 * start of its block and the pitch the arpeggiator then holds. Keys queued with key reach the
 * processor only in the next block played. The transport's time moves only while playHost has set
 * it playing. pitches and spacing read the recorded steps back as a list of pitches and of gaps in
 * samples, and output keeps the left channel.
 */
#pragma once

// A processor played sample by sample with a fake host transport, recording every
// step the arpeggiator sounds (the sample it fired at and the note it sent).

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include "AudioMeasure.h"

#include <algorithm>
#include <vector>

namespace vym::test
{
    struct FakeTransport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    struct FiredStep
    {
        int64_t sample;
        int pitch;
    };

    struct ArpRig
    {
        static constexpr double rate = 48000.0;

        // The callback captures this, so the rig must stay where it was built; only steps that
        // switch on are kept, each at now, the first sample of the running block.
        ArpRig()
        {
            p.setRateAndBufferSizeDetails (rate, 256);
            p.prepareToPlay (rate, 256);
            head.info.setBpm (120.0);
            p.setPlayHead (&head);
            p.arpeggiator.setStepCallback ([this] (bool on) {
                if (on)
                    fired.push_back ({ now, p.arpeggiator.currentNote.pitch });
            });
            run (1);
        }

        // Members are destroyed in reverse order, head before p, and this body runs before either,
        // so the play head is cleared while head still exists.
        ~ArpRig() { p.setPlayHead (nullptr); }

        void set (const juce::String& id, float plain)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        void key (int note, bool down = true, int velocity = 100)
        {
            pending.addEvent (down ? juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity))
                                   : juce::MidiMessage::noteOff (1, note), 0);
        }

        /** Plays samples in blocks of blockSize (one sample unless set); a playing host advances
            with them. A step fired within a block counts at the block's first sample. */
        void run (int64_t samples)
        {
            juce::AudioBuffer<float> buffer (2, std::max (blockSize, 1));

            for (int64_t done = 0; done < samples;)
            {
                // The last block may be shorter and is resized without reallocating: 600 samples
                // in blocks of 256 run as 256, 256 and 88.
                const auto length = static_cast<int> (std::min<int64_t> (std::max (blockSize, 1), samples - done));
                buffer.setSize (2, length, false, false, true);

                if (head.info.getIsPlaying())
                {
                    // The host time is set to the block's first sample, then moves on by the
                    // block's length.
                    head.info.setTimeInSamples (hostTime);
                    hostTime += length;
                }

                p.processBlock (buffer, pending);
                // Queued keys go out once, in this block, at sample 0.
                pending.clear();

                for (int i = 0; i < length; ++i)
                    output.push_back (buffer.getSample (0, i));

                now += length;
                done += length;
            }
        }

        void playHost (int64_t from)
        {
            hostTime = from;
            head.info.setIsPlaying (true);
        }

        void stopHost() { head.info.setIsPlaying (false); }

        std::vector<int> pitches() const
        {
            std::vector<int> list;
            for (const auto& f : fired)
                list.push_back (f.pitch);
            return list;
        }

        std::vector<int64_t> spacing() const
        {
            std::vector<int64_t> gaps;
            for (size_t i = 1; i < fired.size(); ++i)
                gaps.push_back (fired[i].sample - fired[i - 1].sample);
            return gaps;
        }

        WyxAudioProcessor p { false };
        FakeTransport head;
        juce::MidiBuffer pending;
        std::vector<FiredStep> fired;
        std::vector<double> output;  // the left channel, sample by sample
        int64_t now = 0;
        int64_t hostTime = 0;
        // A value of 0 or less runs as 1.
        int blockSize = 1;
    };
}
