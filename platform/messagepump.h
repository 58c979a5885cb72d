#pragma once

namespace platform {

// Lets the application handle the input waiting for its windows while a long
// operation runs on the user-interface thread.
class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    virtual void ProcessMessages() = 0;
};

// The application's pump. It handles pending events at most once every few
// milliseconds: a walk that reports a million files would otherwise spend
// most of its time in the event loop. Input that arrives is still handled at
// the first call after it, so a Cancel stops a walk right after a file.
IMessagePump& ApplicationMessagePump();

} // namespace platform
