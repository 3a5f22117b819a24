#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's named colours. Fixed for the life of the process. */
namespace Palette
{
inline const juce::Colour volumeBlue { 0xff14c4fc };         // Volume, Center and LFE accents
inline const juce::Colour panGreen { 0xff31d0a0 };           // Pan, FrontRear and TopBottom accents
inline const juce::Colour hiPassViolet { 0xff8471fd };       // hi-pass handles, connector end, tile
inline const juce::Colour lowPassYellow { 0xffeafd71 };      // low-pass handles, connector end, tile
inline const juce::Colour pitchPink { 0xffd43c74 };          // Pitch accents
inline const juce::Colour white { 0xffffffff };              // bright text
inline const juce::Colour textGrey { 0xffa0a7ac };           // ordinary text
inline const juce::Colour tooltipText { 0xffcfdae2 };
inline const juce::Colour separatorText { 0xff999ea2 };
inline const juce::Colour disabledGrey { 0xff91979b };       // disabled handles, check buttons
inline const juce::Colour popupRim { 0xff333e48 };           // popup rims, editor background
inline const juce::Colour popupFill { 0xff424f5b };          // popup faces, tooltip and header backgrounds
inline const juce::Colour timelineBackground { 0xff1f2225 }; // rows and beats header
inline const juce::Colour headerLine { 0xff414346 };
inline const juce::Colour rowLabel { 0xff656a6e };
inline const juce::Colour rowLine { 0xff4e5255 };            // row borders, guide, bar, beat and grid lines
inline const juce::Colour scrollTrack { 0xff393d41 };
inline const juce::Colour scrollThumbId { 0xffd12766 };      // the scroll bars' thumb colour id
inline const juce::Colour thumb { 0xff603750 };              // drawn scroll thumbs, zoom button faces
inline const juce::Colour thumbRim { 0xff894d73 };
inline const juce::Colour headerBand { 0xff313d45 };
inline const juce::Colour tileBackground { 0xff283139 };
inline const juce::Colour separatorLine { 0xff263039 };
} // namespace Palette
