#pragma once

/*
    The "about" box laid over the instrument: our logo, the product name with the plug-in format
    of the running instance, the version and three buttons (user manual, web site, done). The
    editor creates it hidden, sizes and centres it, and shows or hides it with the "?" button.
    Message thread only.
*/

#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_Button.h"

class ZDJuce_WYX_InfoView : public ZDJuce_View
{
public:
    /** wrapperTypeName: the framework's name of the plug-in format ("VST3", "Standalone", ...). */
    explicit ZDJuce_WYX_InfoView (const juce::String& wrapperTypeName);
    ~ZDJuce_WYX_InfoView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void onUserManualClicked();
    void onWebsiteClicked();
    void onDoneClicked();

    const juce::String& getTitleText() const noexcept { return titleText; }

    static constexpr const char* versionText = "1.0.0";

    std::unique_ptr<juce::Drawable> logoDrawable;
    juce::URL userManualUrl;
    ZDJuce_WYX_Button userManualButton;
    juce::URL websiteUrl;
    ZDJuce_WYX_Button websiteButton;
    ZDJuce_WYX_Button doneButton;

private:
    void setUpButton (ZDJuce_WYX_Button& button, const juce::String& caption, std::function<void()> action);

    juce::String titleText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_InfoView)
};
