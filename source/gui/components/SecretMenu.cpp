/*
 * Builds the one-button support menu and the diagnostics flow behind it. show creates the menu,
 * finds the root view above the anchor, and launches a call-out that points at the anchor. The
 * button starts the save and then dismisses the call-out. The save fills the texts, hands the
 * archive write to the desktop save dialog, and reports through an unowned message box.
 */
#include "SecretMenu.h"

#include "ContextMenu.h"
#include "DesktopServices.h"
#include "OwnedMessageBox.h"
#include "PopupAnchor.h"

#include <algorithm>

namespace
{
// On success, Reveal is button index 1, so the callback acts only on that index.
void showOutcome (bool saved, const juce::File& archive)
{
    OwnedMessageBox::Options options;
    if (saved)
    {
        options.title = "Diagnostics saved";
        options.message = "Diagnostics file has been saved to: " + archive.getFullPathName();
        options.buttons = { "Ok", "Reveal" };
        options.icon = juce::MessageBoxIconType::InfoIcon;
        options.harmlessButton = 0;
        // Each button does what it says: "Reveal" shows the archive, "Ok" and Escape nothing.
        OwnedMessageBox::showUnowned (options, [archive] (int button)
        {
            if (button == 1)
                DesktopServices::revealFile (archive);
        });
    }
    else
    {
        options.title = "Diagnostics not saved";
        options.message = "Failed to save diagnostics file";
        options.buttons = { "Ok" };
        options.icon = juce::MessageBoxIconType::WarningIcon;
        OwnedMessageBox::showUnowned (options, {});
    }
}
} // namespace

SecretMenu::SecretMenu()
{
    button.setName ("Generate diagnostics");
    button.setButtonText ("Generate diagnostics");
    button.onClick = [this]
    {
        saveDiagnosticsFile();
        // saveDiagnosticsFile is static and its callback holds the diagnostics file, so closing
        // the popup here leaves the save running.
        dismiss();
    };
    addAndMakeVisible (button);
}

void SecretMenu::resized()
{
    // The button sits 5 px down and is at most 30 px tall, clipped to the menu; at 39 px that
    // leaves 4 px below it.
    const auto top = std::min (getHeight(), 5);
    button.setBounds (0, top, getWidth(), std::min (getHeight() - top, 30));
}

void SecretMenu::show (juce::Component& anchor)
{
    auto menu = std::make_unique<SecretMenu>();
    menu->setSize (width, height);

    // The search starts at the anchor's parent. The area is the anchor's bounds in the root's
    // coordinates, so the call-out points at it.
    auto* root = PopupAnchor::findFrom (anchor.getParentComponent());
    if (root == nullptr)
        return; // the menu goes with this scope

    const auto area = root->getLocalArea (&anchor, anchor.getLocalBounds());
    ContextMenu::launchAsynchronously (std::move (menu), area, root);
}

void SecretMenu::saveDiagnosticsFile()
{
    saveDiagnosticsFile (std::make_shared<DiagnosticsFile>());
}

void SecretMenu::saveDiagnosticsFile (std::shared_ptr<DiagnosticsFile> diagnostics)
{
    if (diagnostics == nullptr)
        return;

    // The texts are written now, before the user has chosen where to save.
    diagnostics->addLogFiles();
    diagnostics->addBuildInformation();
    diagnostics->addUserInformation();
    diagnostics->addSystemInformation();

    auto launcher = [] (const juce::String& title, const juce::File& proposed, std::function<void (const juce::File&)> onChosen)
    {
        return DesktopServices::launchSaveDialog ({ title, proposed }, std::move (onChosen));
    };

    // The callback holds a share: the diagnostics file and its dialog live until it reports.
    diagnostics->saveDiagnosticsFile ([diagnostics] (bool saved, const juce::File& archive) { showOutcome (saved, archive); },
                                      launcher);
}

void SecretMenu::dismiss()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
