#pragma once

/*
    The "about" box laid over the instrument: our logo, the product name with the plug-in format
    of the running instance, the version and three buttons: "User Manual" opens the installed
    manual's start page and "Website" its page about VYM in the default browser, "Done" closes
    the box. The manual is looked for where the factory patches are (DataFolders); where no copy
    is installed, the two buttons show an alert that says where it was looked for, and where no
    program takes the page, an alert that gives the page's full path to open it by hand. The editor
    creates the view hidden, sizes and centres it, and shows or hides it with the "?" button.
    Message thread only.
*/

#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_Button.h"
#include "gui/editor/ExternalPageOpener.h"

#include <functional>
#include <optional>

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

    /** The address of a page of the installed manual ("index.html", "about.html"), or none when
        no copy is installed. */
    std::optional<juce::URL> findManualPage (const juce::String& page) const;

    /** Hands a page to the program that shows web pages and then tells, on the message thread,
        whether one took it (ExternalPageOpener); tests put a recorder here. */
    std::function<void (const juce::URL&, ExternalPageOpener::Answer)> openUrl;
    /** The folders searched for the manual, in order. */
    std::function<juce::Array<juce::File>()> manualSearchFolders;

    static constexpr const char* manualStartPage = "index.html";
    static constexpr const char* aboutPage = "about.html";

    const juce::String& getTitleText() const noexcept { return titleText; }

    static constexpr const char* versionText = "1.0.0";

    std::unique_ptr<juce::Drawable> logoDrawable;
    ZDJuce_WYX_Button userManualButton;
    ZDJuce_WYX_Button websiteButton;
    ZDJuce_WYX_Button doneButton;

private:
    void setUpButton (ZDJuce_WYX_Button& button, const juce::String& caption, std::function<void()> action);
    /** Opens the page, or says where the manual was looked for. */
    void openManualPage (const juce::String& page);
    /** Shows an alert in the instrument's look, in place of one still open. */
    void showAlert (const juce::String& title, const juce::String& message);
    /** Closes and deletes the alert, if it is open. */
    void closeAlert();

    juce::String titleText;
    ExternalPageOpener pageOpener;
    juce::Component::SafePointer<juce::AlertWindow> alert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_InfoView)
};
