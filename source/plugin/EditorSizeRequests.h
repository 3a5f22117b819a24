#pragma once

/** The size work the processor forwards to its open editor, when that editor takes it. The
    editor runs both later, on the message thread; calling them only queues the work. Keeps the
    processor's code free of the editor's. */
class EditorSizeRequests
{
public:
    virtual ~EditorSizeRequests() = default;

    /** Size limits, then the size, from the views' answers. */
    virtual void scheduleSizeUpdate() = 0;
    /** Only the size limits. */
    virtual void scheduleSizeLimitsUpdate() = 0;
};
