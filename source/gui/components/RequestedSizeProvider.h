#pragma once

#include <optional>

/** The sizes a view would like its editor window to have. An empty answer makes no request.
    The minimum and maximum default to the requested size of the same dimension. */
class RequestedSizeProvider
{
public:
    virtual ~RequestedSizeProvider() = default;

    virtual std::optional<int> getRequestedHeight() { return std::nullopt; }
    virtual std::optional<int> getRequestedWidth() { return std::nullopt; }
    virtual std::optional<int> getMinimumHeight() { return getRequestedHeight(); }
    virtual std::optional<int> getMinimumWidth() { return getRequestedWidth(); }
    virtual std::optional<int> getMaximumHeight() { return getRequestedHeight(); }
    virtual std::optional<int> getMaximumWidth() { return getRequestedWidth(); }
};
