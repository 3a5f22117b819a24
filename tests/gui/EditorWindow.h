#pragma once

#include "GuiTestSupport.h"

#include "source/gui/components/CallOutBoxCallback.h"
#include "source/gui/components/PluginEditor.h"
#include "source/plugin/MainPluginProcessor.h"

#include <memory>

namespace quivet::test
{

/** A processor's editor as a host shows it: created through the processor's editor hook, in a
    window of its own on the desktop that follows the editor's size. Popups are told the host is
    always in front. Build, use and destroy on the message thread, before the processor goes. */
class EditorWindow : public juce::Component
{
public:
    explicit EditorWindow (MainPluginProcessor& processor)
    {
        CallOutBoxCallback::setForegroundCheck ([] { return true; });
        editor.reset (processor.createEditorIfNeeded());
        setTopLeftPosition (100, 100);
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        removeAllChildren();
        editor.reset();
        CallOutBoxCallback::setForegroundCheck ({});
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (child->getWidth(), child->getHeight());
    }

    PluginEditor& get() const { return *dynamic_cast<PluginEditor*> (editor.get()); }

    /** Closes the editor as a host does, leaving the window. */
    void closeEditor()
    {
        removeAllChildren();
        editor.reset();
    }

    /** A picture of the whole editor, open popups that live inside it included; written into
        the artefacts folder when a file name is given. */
    juce::Image snapshot (const juce::String& fileName = {}) const
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        if (fileName.isNotEmpty())
        {
            EXPECT_TRUE (writeArtefact (image, fileName));
        }
        return image;
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace quivet::test
