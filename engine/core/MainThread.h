#pragma once

#include <cassert>

namespace pagelift {

// True on the thread that made the current engine, and on any thread while no
// engine exists (a tool or a test that uses one module on its own).
bool OnMainThread();

} // namespace pagelift

// Guards the entry points that only the main thread may call: object create
// and destroy, routines, scene loads, web requests, Socket.IO handlers and
// emits, dialogs and record files. Asserts stay on in every build type.
#define PAGELIFT_ASSERT_MAIN_THREAD() assert(::pagelift::OnMainThread() && "main thread only")
