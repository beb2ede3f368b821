#pragma once
// The event types that the components report through: one handler per event, assigned by the
// owner window (empty means no handler).
#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* sender)>;
