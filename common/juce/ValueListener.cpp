/*
 * Keeps its own juce::Value pointed at the listened source, detaching from any earlier one on
 * re-pointing and on destruction, and passes each change to the callback.
 */
#include "ValueListener.h"

namespace zorv
{

ValueListener::~ValueListener()
{
    if (value.has_value())
        value->removeListener (this);
}

void ValueListener::listenTo (juce::Value& newValue)
{
    if (value.has_value())
        value->removeListener (this);

    value.emplace();
    value->referTo (newValue);
    value->addListener (this);
    valueChanged (*value);
}

void ValueListener::valueChanged (juce::Value& changed)
{
    if (callback)
        callback (changed);
}

} // namespace zorv
