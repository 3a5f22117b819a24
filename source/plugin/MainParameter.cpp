/*
 * Delivers every value change to the callback on the message thread, directly when the change
 * happens there and otherwise through the async updater. The constructor's queued update gives the
 * first call.
 */
#include "MainParameter.h"

MainParameter::MainParameter (flat::ParameterType parameterType, const juce::NormalisableRange<float>& parameterRange,
                              float defaultRealValue, bool isInvertedRow, int versionHint, OnChange changeCallback)
    : TypedParameter (parameterType, parameterRange, defaultRealValue, isInvertedRow, versionHint),
      onChange (std::move (changeCallback))
{
    triggerAsyncUpdate();
}

MainParameter::~MainParameter()
{
    cancelPendingUpdate();
}

void MainParameter::valueChanged()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;

    if (messageManager->isThisTheMessageThread())
    {
        // Drops a queued call so that it does not repeat this one later.
        cancelPendingUpdate();
        notifyChange();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void MainParameter::notifyChange()
{
    if (onChange)
        onChange (*this);
}

void MainParameter::handleAsyncUpdate()
{
    // Gives the same call as notifyChange, arriving on the message thread.
    if (onChange)
        onChange (*this);
}
