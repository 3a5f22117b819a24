#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quivet::test
{

/** While alive, the process's default logger writes into this capture (and nothing else). */
class LogCapture
{
public:
    struct Line
    {
        spdlog::level::level_enum level;
        std::string text;
        std::string file;
        int line = 0;
    };

    LogCapture();
    ~LogCapture();

    LogCapture (const LogCapture&) = delete;
    LogCapture& operator= (const LogCapture&) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;

    /** True when a captured line's text equals the given one (at the given level, if any). */
    bool contains (const std::string& text) const;
    bool contains (spdlog::level::level_enum level, const std::string& text) const;

    /** The number of captured lines whose text contains the fragment. */
    int countContaining (const std::string& fragment) const;

    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink;
    std::shared_ptr<spdlog::logger> previous;
};

} // namespace quivet::test
