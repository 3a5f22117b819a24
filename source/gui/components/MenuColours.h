#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours the menu widgets share. */
namespace MenuColours
{
inline const juce::Colour transparent { 0x00000000 };
inline const juce::Colour hoverRow { 0xff333e48 };       // row fill under the mouse
inline const juce::Colour text { 0xffa0a7ac };           // normal text
inline const juce::Colour hoverText { 0xffffffff };      // text under the mouse
inline const juce::Colour field { 0xff26323b };          // value and text fields
inline const juce::Colour icon { 0xff91979b };           // ticks and icons
inline const juce::Colour hoverIcon { 0xffb0b4b7 };      // icon brightened by 0.4
inline const juce::Colour rule { 0xff253138 };           // one-pixel rules of the drop-down menus
inline const juce::Colour fieldShadow { 0x80000000 };    // inner shadow of the fields

constexpr float fieldCorner = 4.0f;
} // namespace MenuColours
