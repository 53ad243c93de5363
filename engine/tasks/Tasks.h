#pragma once

// Main-thread asynchronous tasks on C++20 coroutines: include this for the task type and every
// awaitable.
//
//     engine::Task<> Launcher::Boot(engine::CancellationToken token)
//     {
//         co_await engine::Delay(0.5, token);                       // scaled time
//         co_await engine::WaitUntil([this] { return _ready; }, token);
//         co_await engine::WhenAll(FadeOut(), SaveAnswer());
//         co_await engine::Engine::Current().Scenes().LoadSceneAsync("Game");
//     }
//     ...
//     Boot(engine::TokenOnDestroy(*this)).Forget();              // in OnCreate
//
// Tasks start at once and run until their first wait; every continuation runs in the task phase
// of the frame (TaskScheduler). Tie waits to the component that owns the task with
// TokenOnDestroy: the task then ends cancelled instead of touching a destroyed owner. When the
// engine goes away, waiting tasks are destroyed without resuming and read as cancelled.
//
// Keep temporaries with destructors out of co_await expressions. GCC 12 at -O2 can lose such a
// temporary when the co_await sits in a loop: a token copied into a by-value argument reached the
// second wait of a polling loop broken (the task never woke), and a lambda capturing a shared
// pointer built in the expression misbehaved the same way. So every awaitable here takes its
// token (and its operation) by reference, with overloads for no token instead of a default
// argument; callers pass named tokens and name an awaitable whose lambda captures more than
// references or `this`:
//
//     engine::WaitUntilAwaiter turn = engine::WaitUntil([turns] { return turns->ready; }, token);
//     co_await turn;
//
// tests/engine/tasks/CancellationTest.cpp holds loops of that shape for every frame wait.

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
