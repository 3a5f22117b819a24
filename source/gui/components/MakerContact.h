#pragma once

/** The maker's public addresses, shown in the editor and opened from it. Both sit on a reserved
    example domain until the maker's own addresses are settled; change them here only. */
struct MakerContact
{
    /** Opened by the settings menu's link to the maker. */
    static constexpr const char* webAddress = "https://www.example.com/";

    /** Named in the welcome note for anyone who has a problem with the plug-in. */
    static constexpr const char* supportEmail = "support@example.com";
};
