/*
 * Redirects spdlog's default logger into memory while a LogCapture lives. Construction installs a
 * logger named "capture" whose only sink records each message's level, text, source file and line.
 * Destruction puts the earlier default logger back. Queries copy the captured lines under the
 * sink's mutex, then search that copy.
 */
#include "LogCapture.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>

namespace quivet::test
{

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::vector<Line> snapshot()
    {
        const std::lock_guard<std::mutex> lock (mutex_);
        return captured;
    }

    void reset()
    {
        const std::lock_guard<std::mutex> lock (mutex_);
        captured.clear();
    }

protected:
    void sink_it_ (const spdlog::details::log_msg& msg) override
    {
        // base_sink calls this with mutex_ already held, so it appends without locking. A missing
        // source file name is stored as empty text.
        captured.push_back ({ msg.level,
                              std::string (msg.payload.data(), msg.payload.size()),
                              msg.source.filename != nullptr ? msg.source.filename : "",
                              msg.source.line });
    }

    void flush_() override {}

private:
    std::vector<Line> captured;
};

LogCapture::LogCapture()
    : sink (std::make_shared<Sink>()),
      previous (spdlog::default_logger())
{
    auto logger = std::make_shared<spdlog::logger> ("capture", sink);
    // Level trace lets messages of every level reach the sink.
    logger->set_level (spdlog::level::trace);
    spdlog::set_default_logger (logger);
}

LogCapture::~LogCapture()
{
    spdlog::set_default_logger (previous);
}

std::vector<LogCapture::Line> LogCapture::lines() const
{
    return sink->snapshot();
}

std::vector<std::string> LogCapture::texts() const
{
    std::vector<std::string> result;
    for (auto& line : lines())
        result.push_back (line.text);
    return result;
}

bool LogCapture::contains (const std::string& text) const
{
    const auto all = lines();
    // Requires a match of the whole text; countContaining is the query that looks for fragments.
    return std::any_of (all.begin(), all.end(), [&] (const Line& line) { return line.text == text; });
}

bool LogCapture::contains (spdlog::level::level_enum level, const std::string& text) const
{
    const auto all = lines();
    return std::any_of (all.begin(), all.end(), [&] (const Line& line)
                        { return line.level == level && line.text == text; });
}

int LogCapture::countContaining (const std::string& fragment) const
{
    const auto all = lines();
    return static_cast<int> (std::count_if (all.begin(), all.end(), [&] (const Line& line)
                                            { return line.text.find (fragment) != std::string::npos; }));
}

void LogCapture::clear()
{
    sink->reset();
}

} // namespace quivet::test
