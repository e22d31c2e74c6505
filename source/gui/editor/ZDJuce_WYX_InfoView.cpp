/*
 * Builds the about box and answers its buttons. The constructor sets the title, version caption,
 * font and the two replaceable hooks, then wires each button to a handler. "User Manual" and
 * "Website" both go through openManualPage. That method finds the page in the first searched
 * folder that holds the manual and hands it to openUrl; otherwise it shows an alert. At most one
 * alert is open at a time: showAlert closes any earlier one, and the destructor closes the last
 * one. paint and resized place everything as fractions of the view's current size.
 */
#include "ZDJuce_WYX_InfoView.h"

#include "core/DataFolders.h"
#include "gui/components/EmbeddedPictures.h"
#include "gui/components/EmbeddedTypefaces.h"

namespace
{
// Used for the view's own font and for each button's caption, which resized sets to 0.8 of the
// button's height.
juce::Font displayFont (float height)
{
    return getDisplayTypeface().withHeight (height);
}
} // namespace

// With a wrapper name of "VST3" the title reads "VYM: VST3".
ZDJuce_WYX_InfoView::ZDJuce_WYX_InfoView (const juce::String& wrapperTypeName)
    : logoDrawable (EmbeddedPictures::createInfoLogo()),
      titleText ("VYM" + juce::String (": ") + wrapperTypeName)
{
    captionText = "Version: " + juce::String (versionText);
    font = displayFont (15.0f);
    outlineColour = juce::Colours::black;
    shadowRadius = 3;

    // Both hooks are plain std::function members set here, so they can be replaced after
    // construction; the defaults search the data folders and use this view's pageOpener.
    manualSearchFolders = DataFolders::getManualSearchFolders;
    openUrl = [this] (const juce::URL& page, ExternalPageOpener::Answer answer) { pageOpener.open (page, std::move (answer)); };
    setUpButton (userManualButton, "User Manual", [this] { onUserManualClicked(); });
    setUpButton (websiteButton, "Website", [this] { onWebsiteClicked(); });
    setUpButton (doneButton, "Done", [this] { onDoneClicked(); });
}

ZDJuce_WYX_InfoView::~ZDJuce_WYX_InfoView()
{
    closeAlert();
}

void ZDJuce_WYX_InfoView::setUpButton (ZDJuce_WYX_Button& button, const juce::String& caption,
                                       std::function<void()> action)
{
    button.captionText = caption;
    button.textColour = juce::Colours::black;
    button.showText = true;
    button.momentary = true;
    addAndMakeVisible (button);
    // The button's value is ignored; each click only runs the stored action.
    button.clickCallback = [action = std::move (action)] (float) { action(); };
}

void ZDJuce_WYX_InfoView::onUserManualClicked()
{
    openManualPage (manualStartPage);
}

void ZDJuce_WYX_InfoView::onWebsiteClicked()
{
    openManualPage (aboutPage);
}

std::optional<juce::URL> ZDJuce_WYX_InfoView::findManualPage (const juce::String& page) const
{
    // The first copy that has a start page is the installed manual.
    if (const auto folder = DataFolders::findManualFolder (manualSearchFolders()))
        if (const auto file = folder->getChildFile (page); file.existsAsFile())
            return juce::URL (file);

    // Reached both when no folder holds the manual and when the found folder lacks this page.
    return std::nullopt;
}

void ZDJuce_WYX_InfoView::openManualPage (const juce::String& page)
{
    if (const auto url = findManualPage (page))
    {
        // Where no program takes it, the musician can still open the page by hand.
        const auto path = url->getLocalFile().getFullPathName();
        // The answer may come after this view is deleted; the SafePointer is then null and no
        // alert is shown.
        openUrl (*url, [safe = juce::Component::SafePointer<ZDJuce_WYX_InfoView> (this), path] (bool handed)
        {
            if (! handed && safe != nullptr)
                safe->showAlert ("Page not opened", "This page of the VYM user manual could not be handed to a "
                                                    "program that shows web pages. You can open it by hand:\n" + path);
        });
        return;
    }

    // Each searched folder goes on its own line, in search order.
    juce::String places;
    for (const auto& folder : manualSearchFolders())
        places << "\n" << folder.getFullPathName();

    showAlert ("User manual not installed", "No copy of the VYM user manual was found in:" + places);
}

void ZDJuce_WYX_InfoView::showAlert (const juce::String& title, const juce::String& message)
{
    // Drawn with the instrument's look-and-feel, which the view gives back when it goes first.
    closeAlert();
    auto& lookAndFeel = getLookAndFeel();
    // One "OK" button, with this view as the associated component; the window also takes the
    // look-and-feel itself.
    std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (
        title, message, "OK", {}, {}, juce::MessageBoxIconType::InfoIcon, 1, this));
    window->setLookAndFeel (&lookAndFeel);
    alert = window.get();
    // Ownership passes to the modal state: with deleteWhenDismissed set, the window deletes itself
    // when dismissed, and the SafePointer in alert then reads null.
    window.release()->enterModalState (true, nullptr, true);
}

void ZDJuce_WYX_InfoView::closeAlert()
{
    // Gone at once, not when the modal state's end is handled later: in a plug-in that may be
    // after the window it was shown over, or the message thread that would delete it, is gone.
    if (auto* open = alert.getComponent())
    {
        // The modal state is ended before the window is deleted.
        open->exitModalState (0);
        delete open;
    }
}

void ZDJuce_WYX_InfoView::onDoneClicked()
{
    setVisible (false);
}

void ZDJuce_WYX_InfoView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Sizes are fractions of the view. In a 400x300 view, "User Manual" becomes 140x30, centred at
    // (120, 210), with a 24-pixel font.
    const auto place = [w, h] (ZDJuce_WYX_Button& button, double width, double cx, double cy)
    {
        button.setSize (static_cast<int> (w * width), static_cast<int> (h * 0.1));
        button.setCentrePosition (static_cast<int> (w * cx), static_cast<int> (h * cy));
        button.setTypeface (displayFont (0.8f * static_cast<float> (button.getHeight())));
    };

    place (userManualButton, 0.35, 0.3, 0.7);
    place (websiteButton, 0.35, 0.7, 0.7);
    place (doneButton, 0.17, 0.5, 0.9);
}

void ZDJuce_WYX_InfoView::paint (juce::Graphics& g)
{
    ZDJuce_View::paint (g);

    const auto w = getWidth();
    const auto h = getHeight();
    // The halving is integer division before the cast, so a width of 401 gives 200.
    const auto half = static_cast<float> (w / 2);
    const auto lw = static_cast<float> (w * 0.2);
    const auto lh = static_cast<float> (h * 0.2);

    // The logo box is 0.2 of the width by 0.2 of the height, centred horizontally and at 0.15 of
    // the height.
    if (logoDrawable != nullptr)
        logoDrawable->drawWithin (g, { half - 0.5f * lw, static_cast<float> (h * 0.15) - 0.5f * lh, lw, lh },
                                  juce::RectanglePlacement::centred, 1.0f);

    // The title band runs from 0.2h to 0.6h and the caption band from 0.3h to 0.7h, so at h 300
    // their centres are 120 and 150 with a 27-pixel font.
    const auto band = static_cast<float> (h * 0.4);
    g.setColour (juce::Colours::black);
    g.setFont (g.getCurrentFont().withHeight (static_cast<float> (h * 0.09)));
    g.drawFittedText (titleText, juce::Rectangle<float> (half - 0.5f * static_cast<float> (w), 0.5f * band,
                                                          static_cast<float> (w), band).toNearestInt(),
                      juce::Justification::centred, 1);
    g.drawFittedText (captionText, juce::Rectangle<float> (half - 0.5f * static_cast<float> (w),
                                                            static_cast<float> (h * 0.5) - 0.5f * band,
                                                            static_cast<float> (w), band).toNearestInt(),
                      juce::Justification::centred, 1);
}
