#pragma once

/*
    The instrument module on the real parameter layout, for the panel tests: a processor that
    holds the host parameters, the module view with its two panels at the reference size, and
    the bindings the instrument container makes for the module's controls (a plain attachment
    per listed control, the mode-dependent knobs through their panels' rebind operations).
*/

#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "core/ParameterIDs.h"
#include "core/ParameterLayout.h"
#include "gui/components/GUIAttachment.h"
#include "gui/editor/ZDJuce_WYX_VYM.h"

#include <memory>
#include <vector>

namespace vym::test
{

struct ModuleRig
{
    static constexpr int panelWidth = 652;
    static constexpr int panelHeight = 614;

    ModuleRig()
    {
        module.setBounds (0, 0, panelWidth, panelHeight);
        module.selectBothTabs();
        rear().setBounds (0, 0, panelWidth, panelHeight);
    }

    ~ModuleRig() { attachments.clear(); }

    ZDJuce_WYX_VYMFrontPanel& front() { return *module.frontPanel; }
    ZDJuce_WYX_VYMRearPanel& rear() { return *module.rearPanel; }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.state.getParameter (id); }
    float raw (const juce::String& id) { return processor.state.getRawParameterValue (id)->load(); }

    /** Sets a parameter in its own units, as a host would. */
    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    /** The container's binding of the module's controls. */
    void bindAll()
    {
        using namespace ParameterIDs;
        for (auto* control : module.attachmentList)
        {
            const auto id = control->getParameterID();
            if (id == VCO3FQ)
                rear().rebindVco3Frequency (raw (VCO3LFOMODE));
            else if (id == PRESSUREAMOUNT)
                rear().rebindPressureAmount (static_cast<int> (raw (PRESSUREDEST)));
            else if (id == lforate)
                front().rebindLfoRate (raw (lfosync));
            else if (id == LFOINT)
                rear().rebindLfoIntro (raw (lfosync));
            else if (id == VCO3Intro)
                rear().rebindVco3Intro (raw (VCO3LFOMODE));
            else
                attachments.push_back (std::make_unique<GUIAttachment> (parameter (id), *control, nullptr, nullptr));

            if (id == LFOWV)
                attachments.push_back (std::make_unique<GUIAttachment> (parameter (id), rear().lfoWaveDisplay, nullptr, nullptr));
        }
    }

    ParameterHostProcessor processor { createParameterLayout (false) };
    ZDJuce_WYX_VYM module { processor.state, nullptr };
    std::vector<std::unique_ptr<GUIAttachment>> attachments;
};

} // namespace vym::test
