#pragma once

// Main-thread asynchronous tasks: include this for the task type and every awaitable.

#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Delay.h"
#include "engine/tasks/DelayFrames.h"
#include "engine/tasks/OperationAwaiter.h"
#include "engine/tasks/OperationCancelledError.h"
#include "engine/tasks/Task.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/tasks/WaitUntil.h"
#include "engine/tasks/WhenAll.h"
